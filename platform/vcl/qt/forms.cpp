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
#include <QPushButton>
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
#include "stdctrls.h"
#include "vclqt.h"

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

// The enabled, visible button of the form with Default (or Cancel) set.
TButton* FindButton(const TWinControl* container, bool cancel) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* control = container->Controls(i);
    if (auto* button = dynamic_cast<TButton*>(control)) {
      if ((cancel ? button->Cancel() : button->Default()) && WidgetOf(button)->isEnabled() &&
          WidgetOf(button)->isVisible())
        return button;
    } else if (auto* inner = dynamic_cast<TWinControl*>(control)) {
      if (TButton* found = FindButton(inner, cancel)) return found;
    }
  }
  return nullptr;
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
          QStringLiteral("font \"%1\" (drawn for \"%2\") is not installed: texts may be clipped; install %3")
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
    WarnAtStart(
        QStringLiteral("Qt's German translation (qtbase_de.qm) is not in %1: its dialogs speak English").arg(folder));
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

// Never destroyed: at exit the framework frees what it owns itself, while Qt
// is still intact (see Run); static destructors run too late for widgets.
TApplication* Application = new TApplication;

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

// The form's window: a menu bar on top, the client area below.
class TFormWindow : public QWidget {
 public:
  explicit TFormWindow(TCustomForm* form) : QWidget(nullptr, Qt::Window), FForm(form) {}

 protected:
  void resizeEvent(QResizeEvent*) override { FForm->LayoutClient(); }

  void closeEvent(QCloseEvent* e) override {
    bool accept = true;
    FForm->DoClose(accept);
    e->setAccepted(accept);
  }

  // Enter presses the focused button, else the default button; Escape the
  // cancel button.
  void keyPressEvent(QKeyEvent* e) override {
    TButton* button = nullptr;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        focused->click();
        return;
      }
      button = FindButton(FForm, false);
    } else if (e->key() == Qt::Key_Escape) {
      button = FindButton(FForm, true);
    }
    if (button)
      static_cast<QPushButton*>(WidgetOf(button))->click();
    else
      QWidget::keyPressEvent(e);
  }

 private:
  TCustomForm* FForm;
};

// ---- TCustomForm ----

namespace {
QWidget* MenuBarOf(const TMainMenu* menu) { return menu ? static_cast<QMenuBar*>(menu->Bar()) : nullptr; }
}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<TFormWindow>(this, this), false) {
  QWidget* window = WidgetOf(this);
  vcl::QtControlOf(this)->SetClientArea(this, new QWidget(window));
  TControl::SetVisible(false);
  window->resize(320, 240);
  LayoutClient();
}

TCustomForm::~TCustomForm() {
  if (QWidget* bar = MenuBarOf(FMenu)) bar->setParent(nullptr);
  if (Application->FMainForm == this) Application->FMainForm = nullptr;
  if (FModalLoop) static_cast<QEventLoop*>(FModalLoop)->quit();
}

void TCustomForm::DoCreate() { vcl::Fire(OnCreate, this); }

AnsiString TCustomForm::Caption() const { return vcl::ToAnsi(WidgetOf(this)->windowTitle()); }
void TCustomForm::SetCaption(const AnsiString& value) { WidgetOf(this)->setWindowTitle(vcl::FromAnsi(value)); }

void TCustomForm::SetPosition(TPosition value) {
  FPosition = value;
  FPlacePending = true;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  FBorderStyle = value;
  ApplyBorderStyle();
}

void TCustomForm::ApplyBorderStyle() {
  QWidget* window = WidgetOf(this);
  const bool dialog = FBorderStyle == bsDialog;
  window->setWindowFlags(dialog ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                : Qt::Window);
  if (dialog) {
    window->setFixedSize(window->size());
  } else {
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  QWidget* window = WidgetOf(this);
  window->setMinimumSize(0, 0);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FBorderStyle == bsDialog) window->setFixedSize(AWidth, AHeight);
  LayoutClient();
}

void TCustomForm::LayoutClient() {
  QWidget* window = WidgetOf(this);
  int top = 0;
  if (QWidget* bar = MenuBarOf(FMenu)) {
    top = bar->sizeHint().height();
    bar->setGeometry(0, 0, window->width(), top);
  }
  vcl::ClientAreaOf(this)->setGeometry(0, top, window->width(), window->height() - top);
}

int TCustomForm::ClientWidth() const { return vcl::ClientAreaOf(this)->width(); }
int TCustomForm::ClientHeight() const { return vcl::ClientAreaOf(this)->height(); }

void TCustomForm::SetClientWidth(int value) { SetBounds(Left(), Top(), value, Height()); }

void TCustomForm::SetClientHeight(int value) { SetBounds(Left(), Top(), Width(), value + Height() - ClientHeight()); }

void TCustomForm::SetColor(TColor value) {
  FColor = value;
  QWidget* window = WidgetOf(this);
  if ((static_cast<std::uint32_t>(value) >> 24) == 0x80) {
    window->setPalette(QPalette());
    window->setAutoFillBackground(false);
    return;
  }
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  const int clientHeight = ClientHeight();
  if (QWidget* bar = MenuBarOf(FMenu)) bar->setParent(nullptr);
  FMenu = value;
  if (QWidget* bar = MenuBarOf(FMenu)) {
    bar->setParent(WidgetOf(this));
    bar->show();
  }
  SetClientHeight(clientHeight);
}

void TCustomForm::SetActiveControl(TWinControl* value) {
  FActiveControl = value;
  if (value && Visible()) value->SetFocus();
}

void TCustomForm::SetModalResult(TModalResult value) {
  FModalResult = value;
  if (value != mrNone && FModalLoop) static_cast<QEventLoop*>(FModalLoop)->quit();
}

bool TCustomForm::Visible() const { return WidgetOf(this)->isVisible(); }

void TCustomForm::SetVisible(bool value) {
  QWidget* window = WidgetOf(this);
  if (value == window->isVisible()) return;
  if (!value) {
    window->hide();
    return;
  }
  DoShow();
  window->show();
  if (FActiveControl) FActiveControl->SetFocus();
}

void TCustomForm::DoShow() {
  Place();
  vcl::ApplyTabSequence(this);
  vcl::Fire(OnShow, this);
}

void TCustomForm::Place() {
  if (!FPlacePending) return;
  FPlacePending = false;
  QRect area;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: area = QGuiApplication::primaryScreen()->availableGeometry(); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* over = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
      if (!over) over = Application->MainForm();
      area = over && over != this && over->Visible() ? WidgetOf(over)->frameGeometry()
                                                     : QGuiApplication::primaryScreen()->availableGeometry();
      break;
    }
    default: return;
  }
  QWidget* window = WidgetOf(this);
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void TCustomForm::SetParent(TWinControl* AParent) {
  QWidget* window = WidgetOf(this);
  const Qt::WindowFlags flags = window->windowFlags();
  TWinControl::SetParent(AParent);
  window->setParent(AParent ? WidgetOf(AParent)->window() : nullptr, flags);
}

TModalResult TCustomForm::ShowModal() {
  QWidget* window = WidgetOf(this);
  FModalResult = mrNone;
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  FModalLoop = &loop;
  SetVisible(true);
  if (FModalResult == mrNone) loop.exec(QEventLoop::DialogExec);
  FModalLoop = nullptr;
  window->hide();
  window->setWindowModality(Qt::NonModal);
  return FModalResult;
}

void TCustomForm::Close() { WidgetOf(this)->close(); }

void TCustomForm::DoClose(bool& accept) {
  TCloseAction action = caHide;
  if (OnClose) vcl::Guarded([&] { OnClose(this, action); });
  accept = action != caNone;
  if (!accept) return;
  if (FModalLoop && FModalResult == mrNone) SetModalResult(mrCancel);
  if (Application->MainForm() == this) Application->Terminate();
}

// ---- TApplication ----

TProgramIcon::TProgramIcon(const std::uint8_t* png, std::size_t size) {
  gProgramIconPng = png;
  gProgramIconSize = size;
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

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

void TApplication::ShowException(const std::exception& E) {
  vcl::EnsureApplication();
  QMessageBox box(QMessageBox::Critical, vcl::FromAnsi(FTitle), vcl::FromAnsi(E.what()), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ShowException"));
  box.exec();
}
