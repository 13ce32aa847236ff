"""The running program as a screen reader sees it through AT-SPI: the controls' roles and names,
the text requests of its entries, and the plot area's description, announced after each run, including a cancelled one.
The runs are started and cancelled through the buttons' accessible actions, as a screen reader
user would.

usage: AccessibilityTest.py PID   (on an X display and the D-Bus message bus the program uses)
"""

import os
import re
import sys
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PLOT = "График компонент орбиты по номеру итерации"
# Every entry is read by its own name, which says its row and part; no label stands for it.
ENTRIES = ["Начальное значение, действительная часть", "Начальное значение, мнимая часть",
           "Параметр, действительная часть", "Параметр, мнимая часть", "Количество итераций"]
# Each text request must be answered within this many seconds, or the program is taken as frozen.
ANSWER_SECONDS = 1


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def pump(seconds, done):
    """Handles AT-SPI events for up to `seconds` until done() holds; returns whether it did."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not done():
        if time.monotonic() > deadline:
            return False
        if not context.iteration(False):
            time.sleep(0.02)
    return True


def descendants(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def find(root, role, name=None):
    """The first descendant of `root` with the Atspi.Role `role` (and the name, when given): roles
    are compared by value, since their names differ between versions of AT-SPI."""
    for accessible in descendants(root):
        if accessible.get_role() == role and (name is None or accessible.get_name() == name):
            return accessible
    return None


def related(accessible, relation):
    names = []
    for r in accessible.get_relation_set():
        if r.get_relation_type() == relation:
            names += [r.get_target(i).get_name() for i in range(r.get_n_targets())]
    return names


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass  # an application that has just gone
    return None


def answered(what, request):
    """The answer to `request`, which must come within ANSWER_SECONDS: a program that spins in a
    request never answers, and the test must fail rather than wait with it."""
    result = []
    done = threading.Event()

    def ask():
        try:
            result.append(request())
        except GLib.Error as error:
            result.append(error)
        done.set()

    threading.Thread(target=ask, daemon=True).start()
    if not done.wait(ANSWER_SECONDS):
        print("FAIL: no answer within %d s to %s" % (ANSWER_SECONDS, what), flush=True)
        os._exit(1)
    if isinstance(result[0], GLib.Error):
        fail("%s failed: %s" % (what, result[0]))
    return result[0]


def check_text_requests(entry):
    """Every boundary at the start, the middle and the end of an entry's text, and in an empty
    entry, answered; the text's attribute run covers it whole."""
    boundaries = [Atspi.TextBoundaryType.CHAR, Atspi.TextBoundaryType.WORD_START,
                  Atspi.TextBoundaryType.WORD_END, Atspi.TextBoundaryType.SENTENCE_START,
                  Atspi.TextBoundaryType.SENTENCE_END, Atspi.TextBoundaryType.LINE_START,
                  Atspi.TextBoundaryType.LINE_END]
    requests = [("at", Atspi.Text.get_text_at_offset),
                ("before", Atspi.Text.get_text_before_offset),
                ("after", Atspi.Text.get_text_after_offset)]
    for text in ["10", "-0,5867879073469687", ""]:
        Atspi.EditableText.set_text_contents(entry, text)
        length = answered("the length of «%s»" % text, lambda: Atspi.Text.get_character_count(entry))
        if length != len(text):
            fail("«%s» has %d characters" % (text, length))
        for offset in sorted({0, len(text) // 2, len(text)}):
            for boundary in boundaries:
                for name, request in requests:
                    what = "text %s offset %d of «%s» by %s" % (name, offset, text, boundary)
                    got = answered(what, lambda: request(entry, offset, boundary))
                    if got.content != text[got.start_offset:got.end_offset]:
                        fail("%s: «%s» at (%d, %d)" % (what, got.content, got.start_offset,
                                                      got.end_offset))
                    if name == "at" and boundary == Atspi.TextBoundaryType.LINE_START and \
                            got.content != text:
                        fail("%s: «%s», not the whole line" % (what, got.content))
        if text:
            run = answered("the attributes of «%s»" % text,
                           lambda: Atspi.Text.get_attribute_run(entry, 0, True))
            if (run.start_offset, run.end_offset) != (0, len(text)):
                fail("the attribute run of «%s» covers (%d, %d)" % (text, run.start_offset,
                                                                   run.end_offset))
        print("text requests on «%s»: answered" % text, flush=True)
    Atspi.EditableText.set_text_contents(entry, "10")


def press(accessible):
    Atspi.Action.do_action(accessible, 0)


def main():
    pid = int(sys.argv[1])
    found = []
    if not pump(15, lambda: found.append(application(pid)) or found[-1] is not None):
        fail("the program does not show up on the accessibility bus")
    app = found[-1]
    window = find(app, Atspi.Role.FRAME, "Модель Б.Мандельброта")
    if window is None:
        fail("no window «Модель Б.Мандельброта» among " +
             str([(a.get_role_name(), a.get_name()) for a in descendants(app)]))

    plot = find(window, Atspi.Role.IMAGE, PLOT)
    if plot is None:
        fail("the plot area is not an image named «%s»: %s" %
             (PLOT, [(a.get_role_name(), a.get_name()) for a in descendants(window)]))
    if plot.get_description() != "Пока ничего не нарисовано.":
        fail("description before any run: «%s»" % plot.get_description())

    for name in ENTRIES:
        entry = find(window, Atspi.Role.TEXT, name)
        if entry is None:
            fail("no entry «%s» among %s" % (name, [a.get_name() for a in descendants(window)]))
        if related(entry, Atspi.RelationType.LABELLED_BY):
            fail("«%s» is labelled by %s" % (name, related(entry, Atspi.RelationType.LABELLED_BY)))
    check_text_requests(find(window, Atspi.Role.TEXT, "Количество итераций"))

    announced = []

    def on_description(event):
        if event.source.get_name() == PLOT:
            announced.append(event.source.get_description())

    listener = Atspi.EventListener.new(on_description)
    listener.register("object:property-change:accessible-description")

    def run_and_hear(expected, what, start=None):
        announced.clear()
        (start or (lambda: press(find(window, Atspi.Role.PUSH_BUTTON, "Вычислить"))))()
        if not pump(30, lambda: announced):
            fail("no description change announced after %s" % what)
        if not re.fullmatch(expected, announced[0]):
            fail("description after %s: «%s»" % (what, announced[0]))
        print("after %s: «%s»" % (what, announced[0]), flush=True)

    run_and_hear(r"Нарисовано итераций: 10\.", "a run")
    # The same words for a new drawing are announced again.
    run_and_hear(r"Нарисовано итераций: 10\.", "a second run")

    option = find(window, Atspi.Role.CHECK_BOX, "Отображать только дробную часть")
    press(option)
    run_and_hear(r"Нарисовано итераций: 10, только дробные части\.", "a fractional run")
    press(option)

    # A long run, cancelled in its progress dialog: c on the edge of a Siegel disc, whose orbit
    # comes back to no point within billions of iterations.
    for name, text in [("Начальное значение, действительная часть", "0"),
                       ("Начальное значение, мнимая часть", "0"),
                       ("Параметр, действительная часть", "-0,3905408702184"),
                       ("Параметр, мнимая часть", "-0,5867879073469687"),
                       ("Количество итераций", "10000000000")]:
        Atspi.EditableText.set_text_contents(find(window, Atspi.Role.TEXT, name), text)

    def blockable():
        return [find(window, Atspi.Role.TEXT, name) for name in ENTRIES] + [
            find(window, Atspi.Role.PUSH_BUTTON, "Вычислить"), option]

    def sensitive(control):
        return control.get_state_set().contains(Atspi.StateType.SENSITIVE)

    if not all(sensitive(control) for control in blockable()):
        fail("controls not sensitive before a run")

    def cancel_in_dialog():
        press(find(window, Atspi.Role.PUSH_BUTTON, "Вычислить"))
        bar = []
        if not pump(10, lambda: bar.append(find(app, Atspi.Role.PROGRESS_BAR))
                    or bar[-1] is not None):
            fail("no progress bar while a long run lasts")
        if bar[-1].get_name() != "Ход вычисления":
            fail("the progress bar is named «%s»" % bar[-1].get_name())
        # The window takes no input while the dialog shows, and its controls say so.
        for control in blockable():
            if sensitive(control):
                fail("«%s» is sensitive while the progress dialog shows" % control.get_name())
        press(find(bar[-1].get_parent(), Atspi.Role.PUSH_BUTTON, "Отмена"))

    run_and_hear(r"Вычисление отменено, нарисовано итераций: [\d\u00a0]+\.", "a cancelled run",
                 cancel_in_dialog)
    if not pump(10, lambda: all(sensitive(control) for control in blockable())):
        fail("controls not sensitive after the run: %s" %
             [c.get_name() for c in blockable() if not sensitive(c)])
    print("PASS", flush=True)


main()
