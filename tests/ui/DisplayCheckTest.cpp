#include <gtest/gtest.h>

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DisplayCheck.h"

namespace {

// What a message handler was given, a null text kept apart from an empty one.
struct Received {
  QtMsgType type;
  int line;
  std::optional<std::string> file;
  std::optional<std::string> function;
  std::optional<std::string> category;
  QString text;
};

std::optional<std::string> Text(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

std::mutex receivedMutex;
std::vector<Received> received;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard lock(receivedMutex);
  received.push_back({type, context.line, Text(context.file), Text(context.function),
                      Text(context.category), text});
}

std::size_t ReceivedCount() {
  const std::lock_guard lock(receivedMutex);
  return received.size();
}

// The handler before the check is one that records, as Qt's own would print.
class DisplayCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    before_ = qInstallMessageHandler(Record);
  }
  void TearDown() override { qInstallMessageHandler(before_); }

 private:
  QtMessageHandler before_ = nullptr;
};

struct LoggedContext {
  const char* what;
  const char* file;
  int line;
  const char* function;
  const char* category;
};

// Qt's format prints a category and a colon only where there is one, and shows the file, line
// and function where a message pattern asks for them.
TEST_F(DisplayCheckTest, heldMessagesPassOnAsLogged) {
  const LoggedContext contexts[] = {
      {"no context at all, as Qt's platforms log", nullptr, 0, nullptr, nullptr},
      {"the default category", nullptr, 0, nullptr, "default"},
      {"an empty category", nullptr, 0, nullptr, ""},
      {"a file, a line, a function and a category", "qwaylanddisplay.cpp", 42,
       "void QWaylandDisplay::initialize()", "qt.qpa.wayland"},
  };
  ui::DisplayCheck check;
  for (const LoggedContext& c : contexts) {
    const QMessageLogContext context(c.file, c.line, c.function, c.category);
    qt_message_output(QtWarningMsg, context, QString::fromUtf8(c.what));
  }
  EXPECT_EQ(ReceivedCount(), 0u) << "held back until released";
  check.Release();

  ASSERT_EQ(received.size(), std::size(contexts));
  for (std::size_t i = 0; i < received.size(); ++i) {
    const LoggedContext& c = contexts[i];
    const Received& r = received[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(r.type, QtWarningMsg);
    EXPECT_EQ(r.text, QString::fromUtf8(c.what));
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.file, Text(c.file));
    EXPECT_EQ(r.function, Text(c.function));
    EXPECT_EQ(r.category, Text(c.category));
  }
}

// Threads that log on while the check is released: each message reaches the handler before the
// check once, whether it came in before, during or after the release.
TEST_F(DisplayCheckTest, messagesLoggedDuringReleaseAllPassOn) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 20000;
  std::atomic<int> logged = 0;
  std::vector<std::thread> threads;
  {
    ui::DisplayCheck check;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&logged] {
        const QMessageLogContext context;
        const QString text = QStringLiteral("from another thread");
        for (int i = 0; i < kMessages; ++i) {
          qt_message_output(QtWarningMsg, context, text);
          ++logged;
        }
      });
    }
    // Released with many messages held and the threads still logging.
    while (logged < kThreads * kMessages / 4) std::this_thread::yield();
    check.Release();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(ReceivedCount(), std::size_t{kThreads} * kMessages);
}

}  // namespace
