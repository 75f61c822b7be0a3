// bench_paste [KiB...]: pastes one line of each given size (default 256, 1024
// and 4096 KiB) into a send pane laid out as the main window's (617 x 81,
// "Fixedsys", word wrap, a vertical scroll bar), once as one word and once as
// words of 7 letters, then types a key at its end; reports how long the
// window's event loop was held by the paste and by the key.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "forms.h"
#include "stdctrls.h"
#include "vclqt.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Step>
double SecondsOf(Step step) {
  const auto start = Clock::now();
  step();
  QApplication::processEvents();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Measure(const char* kind, int kib, const QString& line) {
  TForm form(nullptr);
  form.SetClientWidth(633);
  form.SetClientHeight(200);
  auto* memo = CreateControl<TMemo>(&form, "MemoTrm", &form, {8, 72, 617, 81});
  memo->Font()->SetName("Fixedsys");
  memo->Font()->SetHeight(-12);
  memo->SetScrollBars(ssVertical);
  memo->SetWordWrap(true);
  form.Show();
  memo->SetFocus();
  QApplication::processEvents();
  auto* edit = static_cast<QPlainTextEdit*>(vcl::WidgetOf(memo));
  QGuiApplication::clipboard()->setText(line);
  const double paste = SecondsOf([&] { edit->paste(); });
  const double key = SecondsOf([&] { QTest::keyClick(edit, Qt::Key_A); });
  std::printf("%5d KiB line, %-9s paste %6.3f s, a key after it %6.3f s\n", kib, kind, paste, key);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application->Initialize();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {256, 1024, 4096};
  for (const int kib : sizes) {
    Measure("one word:", kib, QString(kib * 1024, QLatin1Char('x')));
    Measure("words:", kib, QStringLiteral("abcdefg ").repeated(kib * 128));
  }
  return 0;
}
