"""What Orca says as a blind user goes through the running program with the keyboard: the tab
order with every entry's row, part and whole value; word and line moves in every entry, which
must each be answered; a run, a bad entry and a long run cancelled, each of whose ends is spoken.
Each step waits for Orca's words, read from its debug log, for at most a time that a loaded
machine allows.

usage: OrcaTest.py ORCA_DEBUG_LOG WINDOW   (on the X display and D-Bus session Orca uses)
"""

import os
import re
import subprocess
import sys
import time

log_path, window = sys.argv[1], sys.argv[2]
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{'established")
WAIT = 30  # seconds for Orca's words after a key
heard = []  # every utterance so far
read_to = 0  # how far the log has been read


def fail(message):
    print("FAIL: " + message, flush=True)
    print("Orca said last: " + " | ".join(heard[-15:]), flush=True)
    sys.exit(1)


def listen():
    global read_to
    try:
        with open(log_path, "rb") as log:
            log.seek(read_to)
            chunk = log.read()
    except FileNotFoundError:
        return
    end = chunk.rfind(b"\n") + 1
    read_to += end
    for line in chunk[:end].decode("utf-8", "replace").splitlines():
        match = SPEECH.search(line)
        if match:
            heard.append(match.group(1).strip())


def hear(pattern, what, since, seconds=WAIT):
    """Waits until Orca has said something matching `pattern` after utterance number `since`;
    returns the index of that utterance."""
    deadline = time.monotonic() + seconds
    while True:
        listen()
        for i in range(since, len(heard)):
            if re.search(pattern, heard[i]):
                return i
        if time.monotonic() > deadline:
            fail("Orca did not say /%s/ %s" % (pattern, what))
        time.sleep(0.05)


def key(*keys):
    subprocess.run(["xdotool", "key"] + list(keys), check=True)


def settle():
    """Waits until Orca has done with what came before, its log still for half a second: a key
    that comes while it takes in a new window or focus may go unanswered."""
    deadline = time.monotonic() + WAIT
    size, still_since = -1, time.monotonic()
    while time.monotonic() < deadline:
        now_size = os.path.getsize(log_path)
        if now_size != size:
            size, still_since = now_size, time.monotonic()
        elif time.monotonic() - still_since >= 0.5:
            return
        time.sleep(0.05)


def press(keys, pattern, what):
    """Presses `keys` (one xdotool key name, or several in turn) once Orca is still, and waits for
    its words."""
    settle()
    listen()
    since = len(heard)
    key(*keys.split())
    return hear(pattern, what, since)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", "--", text], check=True)


def transcript(since):
    listen()
    return " | ".join(heard[since:])


def main():
    hear(r"Screen reader on", "as it starts", 0, 60)
    since = len(heard)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    # The window is a window, and the first entry reads with its row, its part and its whole
    # value, also when the keyboard comes back to it.
    hear(r"^Модель Б\.Мандельброта frame", "for the window", since)
    press("shift+Tab", r"^Отображать только дробную часть check box", "after Shift+Tab")
    since = press("Tab", r"^Начальное значение, действительная часть text", "for the first entry")
    hear(r"^0,6 selected", "for the first entry's value", since)

    # Tab through the window, in its focus order and back to the start.
    for pattern in [r"^Начальное значение, мнимая часть text",
                    r"^Параметр, мнимая часть text", r"^Параметр, действительная часть text",
                    r"^Количество итераций text", r"^Вычислить (push )?button",
                    r"^Отображать только дробную часть check box not checked",
                    r"^Начальное значение, действительная часть text"]:
        press("Tab", pattern, "after Tab")
    values = {"Начальное значение, мнимая часть": "0,6", "Параметр, мнимая часть": "0,3",
              "Параметр, действительная часть": "0,7", "Количество итераций": "10"}
    print("tab: " + transcript(0), flush=True)

    # Word and line moves in every entry, the caret at the end first: each is answered with what
    # the caret reached, more than the echo of the keys, and the line reads whole.
    answer = r"^(?!(left |right )?(control|shift|end|home)$)."
    for name, value in [("Начальное значение, действительная часть", "0,6")] + \
            list(values.items()):
        if name != "Начальное значение, действительная часть":
            press("Tab", "^" + name, "after Tab to " + name)
        start = len(heard)
        # A line edit leaves the caret where it is on Ctrl+Home and Ctrl+End; the move after
        # each shows that the program still answers.
        for keys in ["End", "ctrl+Left", "ctrl+Home", "ctrl+Right", "Home", "ctrl+End",
                     "ctrl+Right", "ctrl+Left"]:
            if keys in ("ctrl+Home", "ctrl+End"):
                settle()
                key(keys)
            else:
                press(keys, answer, "after %s in %s" % (keys, name))
        press("Home shift+End", "^%s$" % re.escape(value), "for the whole line of " + name)
        print("words in %s: %s" % (name, transcript(start)), flush=True)
    press("Tab", r"^Вычислить (push )?button", "after Tab to the button")

    # A run: its result is spoken, although the keyboard stays on the button.
    start = len(heard)
    # Orca 43 on Qt 6.4 speaks the window's notification as such; a later Orca speaks Qt 6.8's
    # announcement as its text alone. Buttons are «push button» in the one, «button» in the other.
    press("Return", r"(notification )?Нарисовано итераций: 10\.", "for a run")
    print("run: " + transcript(start), flush=True)

    # A bad entry: the message is read at once, and the keyboard goes back to the entry.
    start = press("shift+Tab", r"^Количество итераций text", "after Shift+Tab")
    key("ctrl+a")
    type_text("0")
    press("Return", r"Количество итераций должно быть числом, отличным от нуля",
          "for a zero count")
    hear(r"^alert Вычисление не начато", "for the message's title", start)
    press("Return", r"^Количество итераций text", "as the message goes")
    print("bad entry: " + transcript(start), flush=True)

    # A long run, cancelled: z = 0, c on the edge of a Siegel disc, whose orbit comes back to no
    # point within billions of iterations. With so large a count the bar stays at its start
    # until long after Escape, so that Orca is still between the keys.
    key("ctrl+a")
    type_text("1000000000000000")
    # Back through Q1, Q2, X2 and X1, the second parameter field coming before the first.
    for text in ["-0,3905408702184", "-0,5867879073469687", "0", "0"]:
        key("shift+Tab", "ctrl+a")
        type_text(text)
    settle()
    listen()
    start = len(heard)
    key("Return")
    hear(r"^Вычисление орбиты dialog", "as the progress dialog shows",
         start)
    hear(r"^Отмена (push )?button", "for the dialog's button", start)
    # Orca's own command (where am I) is not taken as «Отмена»: the run goes on, and only
    # Escape ends it.
    press("KP_Enter", r"Отмена", "for where am I")
    ended = re.compile(r"Нарисовано итераций|Вычисление отменено")
    if any(ended.search(said) for said in heard[start:]):
        fail("the run ended before Escape: " + transcript(start))
    press("Escape", r"(notification )?Вычисление отменено, нарисовано итераций: [\d\u00a0]+\.",
          "as the long run is cancelled")
    print("long run: " + transcript(start), flush=True)
    print("PASS", flush=True)


main()
