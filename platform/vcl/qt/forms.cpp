#include "forms.h"

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>
#include <QStyleFactory>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ansi.h"
#include "menus.h"
#include "vclqt.h"
#include "wsforms.h"

using vcl::WidgetOf;

namespace {

// Owned by the framework only when no Qt application existed before.
QApplication* gOwnQtApplication = nullptr;

// Forms the application owns go before the Qt application does: its
// destructor runs the post routines while widgets can still be deleted.
void FreeApplicationComponents() {
  while (Application->ComponentCount() > 0) delete Application->Components(Application->ComponentCount() - 1);
}

void WakeGuiThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

// What is missing for the program to look as designed. A user who started it
// from the desktop menu never sees stderr, so Run shows these once in a box.
QStringList gStartupWarnings;

void WarnAtStart(const QString& warning) {
  std::fprintf(stderr, "%s\n", qPrintable(warning));
  gStartupWarnings.append(warning);
}

// Beside the main form, not modal: the program works as well without them.
void ShowStartupWarnings(TCustomForm* mainForm) {
  if (gStartupWarnings.isEmpty()) return;
  QWidget* window = WidgetOf(mainForm);
  auto* box = new QMessageBox(QMessageBox::Warning, window->windowTitle(), gStartupWarnings.join(QLatin1Char('\n')),
                              QMessageBox::Ok, window);
  gStartupWarnings.clear();
  box->setObjectName(QStringLiteral("StartupWarnings"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

// Set by the program's TProgramIcon before the application starts.
const std::uint8_t* gProgramIconPng = nullptr;
std::size_t gProgramIconSize = 0;

void ShowTheProgramIcon() {
  if (!gProgramIconPng) return;
  QPixmap picture;
  if (picture.loadFromData(gProgramIconPng, static_cast<uint>(gProgramIconSize), "PNG"))
    QApplication::setWindowIcon(QIcon(picture));
}

// Controls that never set a font show the framework's default, "MS Sans
// Serif" 8 pt (11 pixels); so do the toolkit's own dialogs and menus. A mapped
// family that is missing would let the toolkit substitute a wider one, so it
// is reported rather than passed over.
void UseTheFrameworkFont() {
  for (const vcl::TFontMapping& mapping : vcl::FontMappings())
    if (!QFontDatabase::hasFamily(QString::fromLatin1(mapping.Family)))
      WarnAtStart(
          QStringLiteral("Schriftart \"%1\" (für \"%2\") ist nicht installiert: Texte können abgeschnitten "
                         "sein; bitte %3 installieren")
              .arg(QLatin1String(mapping.Family), QLatin1String(mapping.Stored), QLatin1String(mapping.Package)));
  const vcl::TFontMapping* system = vcl::FontMappingOf("MS Sans Serif");
  QFont font(QString::fromLatin1(system->Family));
  font.setStyleHint(system->Hint);
  font.setPixelSize(11);
  QApplication::setFont(font);
}

// The program speaks German whatever the user's locale, so the toolkit's own
// dialogs (file dialog, message box buttons, context menus) do too.
void SpeakGerman() {
  const QLocale german(QLocale::German, QLocale::Germany);
  QLocale::setDefault(german);
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
    QCoreApplication::installTranslator(translator);
  else
    WarnAtStart(QStringLiteral("Qts deutsche Übersetzung (qtbase_de.qm) fehlt in %1: Qts eigene Dialoge sind englisch")
                    .arg(folder));
}

// SIGTERM, SIGINT and SIGHUP end the program as closing its main window does,
// so that everything it holds is given back (ports closed, their threads
// ended) and it exits with status 0. The handler only writes to a pipe that
// the event loop watches; a second signal, while the first is still being
// served, ends the program at once, as without this.
int gSignalPipe[2] = {-1, -1};

void NoteTerminationSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

void EndOnSignal() {
  char byte;
  while (read(gSignalPipe[0], &byte, 1) > 0) {
  }
  if (TCustomForm* main = Application->MainForm()) main->Close();
  Application->Terminate();
  // Also ends the loops of modal windows still open.
  QCoreApplication::exit(0);
}

void EndOnTerminationSignals() {
  if (gSignalPipe[0] >= 0 || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, &EndOnSignal);
  struct sigaction action {};
  action.sa_handler = &NoteTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
}

}  // namespace

namespace vcl {

void EnsureApplication() {
  static QCoreApplication* hooked = nullptr;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "quorvel";
    static char* argv[] = {name, nullptr};
    gOwnQtApplication = new QApplication(argc, argv);
  }
  if (hooked == QCoreApplication::instance()) return;
  hooked = QCoreApplication::instance();
  qAddPostRoutine(FreeApplicationComponents);
  // Closing a window ends the program only through the main form.
  QApplication::setQuitOnLastWindowClosed(false);
  CloseWindowsDestroyedOutside();
  // The forms store pixel sizes made for the Windows controls' small margins;
  // the default style's padding would clip a combo box's or button's text.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);
  ShowTheProgramIcon();
  UseTheFrameworkFont();
  SpeakGerman();
  MarkMainThread();
  WakeMainThread.store(&WakeGuiThread);
}

}  // namespace vcl

namespace {

QWidget* MenuBarOf(const TMainMenu* menu) { return menu ? static_cast<QMenuBar*>(menu->Bar()) : nullptr; }

// The form's window: a menu bar on top, the client area below.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TCustomForm* form) : QWidget(nullptr, Qt::Window), FForm(form) {}
  std::function<void()> Resized;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (Resized) Resized();
  }

  void closeEvent(QCloseEvent* e) override { e->setAccepted(FForm->CloseRequested()); }

  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if ((enter || e->key() == Qt::Key_Escape) &&
        FForm->DialogKey(enter ? TDialogKey::Enter : TDialogKey::Escape, vcl::ControlOf(focusWidget())))
      return;
    QWidget::keyPressEvent(e);
  }

 private:
  TCustomForm* FForm;
};

vcl::TWidgetBounds BoundsOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

class QtForm : public vcl::QtControl, public vcl::WSForm {
 public:
  explicit QtForm(TCustomForm* form) : QtControl(form, new FormWindow(form)) {
    auto* window = static_cast<FormWindow*>(Widget());
    SetClientArea(form, new QWidget(window));
    window->Resized = [this] { LayoutClient(); };
    window->resize(320, 240);
    LayoutClient();
  }
  ~QtForm() override {
    if (QWidget* bar = MenuBarOf(FMenu)) bar->setParent(nullptr);
  }

  // Stays a window of its own, kept above the parent's.
  void SetParent(WSControl* parent) override {
    QWidget* window = Widget();
    window->setParent(parent ? static_cast<QtControl*>(parent)->Widget()->window() : nullptr, window->windowFlags());
  }

  void SetBounds(const vcl::TWidgetBounds& bounds) override {
    QWidget* window = Widget();
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QtControl::SetBounds(bounds);
    if (FDialog) window->setFixedSize(bounds.Width, bounds.Height);
    LayoutClient();
  }

  std::string Caption() const override { return vcl::ToAnsi(Widget()->windowTitle()); }
  void SetCaption(const std::string& caption) override { Widget()->setWindowTitle(vcl::FromAnsi(caption)); }

  void SetDialogFrame(bool dialog) override {
    FDialog = dialog;
    QWidget* window = Widget();
    window->setWindowFlags(
        dialog ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint : Qt::Window);
    if (dialog) {
      window->setFixedSize(window->size());
    } else {
      window->setMinimumSize(0, 0);
      window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
  }

  void SetColor(TColor color) override {
    QWidget* window = Widget();
    if ((static_cast<std::uint32_t>(color) >> 24) == 0x80) {
      window->setPalette(QPalette());
      window->setAutoFillBackground(false);
      return;
    }
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
  }

  void SetMenu(TMainMenu* menu) override {
    if (QWidget* bar = MenuBarOf(FMenu)) bar->setParent(nullptr);
    FMenu = menu;
    if (QWidget* bar = MenuBarOf(FMenu)) {
      bar->setParent(Widget());
      bar->show();
    }
    LayoutClient();
  }

  vcl::TWidgetBounds ScreenArea() const override {
    return BoundsOf(QGuiApplication::primaryScreen()->availableGeometry());
  }
  vcl::TWidgetBounds FrameBounds() const override { return BoundsOf(Widget()->frameGeometry()); }

  void SetModal(bool modal) override { Widget()->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal); }

  void RunModalLoop() override {
    QEventLoop loop;
    FModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    FModalLoop = nullptr;
  }

  void QuitModalLoop() override {
    if (FModalLoop) FModalLoop->quit();
  }

  void Close() override { Widget()->close(); }

 private:
  void LayoutClient() {
    QWidget* window = Widget();
    int top = 0;
    if (QWidget* bar = MenuBarOf(FMenu)) {
      top = bar->sizeHint().height();
      bar->setGeometry(0, 0, window->width(), top);
    }
    ClientArea()->setGeometry(0, top, window->width(), window->height() - top);
  }

  TMainMenu* FMenu = nullptr;
  bool FDialog = false;
  QEventLoop* FModalLoop = nullptr;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewFormWidget(TCustomForm* form) {
  EnsureApplication();
  return std::make_unique<QtForm>(form);
}

// ---- TApplication ----

TProgramIcon::TProgramIcon(const std::uint8_t* png, std::size_t size) {
  gProgramIconPng = png;
  gProgramIconSize = size;
}

void TApplication::Initialize() { vcl::EnsureApplication(); }

void TApplication::Run() {
  Initialize();
  EndOnTerminationSignals();
  FTerminated = false;
  if (FMainForm) {
    FMainForm->Show();
    ShowStartupWarnings(FMainForm);
  }
  QEventLoop loop;
  FRunLoop = &loop;
  if (!FTerminated) loop.exec();
  FRunLoop = nullptr;
  // The program ends after Run: when it exits, its forms are destroyed (their
  // components close what they hold) and then its Qt application. Registered
  // now, this runs before the exit handlers of everything Qt set up earlier.
  static bool exitHooked = false;
  if (gOwnQtApplication && !std::exchange(exitHooked, true))
    std::atexit([] { delete std::exchange(gOwnQtApplication, nullptr); });
}

void TApplication::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  CheckSynchronize();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FRunLoop) static_cast<QEventLoop*>(FRunLoop)->quit();
}
