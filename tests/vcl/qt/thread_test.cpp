/*
 * Runs a Synchronize call from a second thread while the GUI thread sits in a QEventLoop, and lets
 * that call both note its thread and end the loop.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "forms.h"

namespace {

class TSyncThread : public TThread {
 public:
  explicit TSyncThread(std::function<void()> call) : TThread(true), FCall(std::move(call)) {}

 protected:
  void Execute() override { Synchronize(FCall); }

 private:
  std::function<void()> FCall;
};

TEST(Thread, SynchronizeRunsInTheGuiThreadThroughTheEventLoop) {
  Application->Initialize();
  QEventLoop loop;
  bool ranInGuiThread = false;
  TSyncThread thread([&] {
    ranInGuiThread = IsMainThread();
    loop.quit();
  });
  // A lost wake-up would leave exec() waiting without end, hence the 20-second limit.
  QTimer::singleShot(20000, &loop, [&] {
    ADD_FAILURE() << "the Synchronize call never reached the event loop";
    loop.quit();
  });
  thread.Start();
  loop.exec();  // only the posted wake-up runs the queued call here
  thread.WaitFor();
  EXPECT_TRUE(ranInGuiThread);
}

}  // namespace
