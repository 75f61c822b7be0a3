// Forms and the application object.
//
// How it works: a form is a top-level window whose client area (below its menu
// bar) holds its controls. A unit derives its form from TForm; the derived
// constructor applies the form's stored description (its own properties first,
// then the controls in their stored order, each created with the form as owner)
// and ends with DoCreate(), which fires OnCreate. Deleting the form deletes its
// controls. ShowModal shows the form and runs a nested event loop until
// ModalResult becomes non-zero: a button with a ModalResult sets it, closing the
// window through its close box sets mrCancel; so does another program that
// closes or destroys the window, which closes it as its close box would. Closing the main
// form ends the program whatever modal windows are open: each modal form ends
// with mrCancel, the toolkit's own dialogs are cancelled and Run returns.
// Position places the form when it is shown: poScreenCenter centres it on the
// screen the first time (after each write of Position), poDesigned keeps
// Left/Top. A form with a parent stays a window of its own, kept above the
// parent's.
//
// `Application` is the program's side of the toolkit's application, which it
// starts in Initialize (or the first time a control needs it) unless one is
// running already. It makes TThread::Synchronize calls run in the GUI
// thread's event loop. CreateForm creates a form owned by the application;
// the first becomes MainForm, which Run shows and runs the event loop until
// it is closed.
//
// A program gives its windows its icon as on Windows, where the MAINICON
// resource linked into the program does: one of its sources defines a
// TProgramIcon, and every window of the application shows that picture.
//
// What each backend adds: with Qt (qt/) the application draws in the
// framework's default font and speaks German in the toolkit's own dialogs;
// when the font or the toolkit's German texts are missing it says so on
// stderr and, once Run has shown MainForm, in a message box beside it. While
// Run runs, SIGTERM, SIGINT and SIGHUP close MainForm and end every event
// loop, modal ones included, so the program ends as when the user closes it;
// another X client that destroys a window closes it as its close box would. On
// Windows (windows/) the event loop is the GUI thread's own message loop:
// Synchronize calls are posted to it, the system's fonts and dialogs are used
// as they are, and the windows show the MAINICON resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "controls.h"

class TMainMenu;
namespace vcl {
class WSForm;
}

enum TPosition : std::uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

enum TFormBorderStyle { bsSizeable = 2, bsDialog = 3 };

enum TCloseAction { caNone, caHide };
enum class TDialogKey { Enter, Escape };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  AnsiString Caption() const;
  void SetCaption(const AnsiString& value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  // bsDialog: fixed size, no minimise or maximise box.
  void SetBorderStyle(TFormBorderStyle value);
  // The window's size includes the menu bar; the client area lies below it.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int value);
  void SetClientHeight(int value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TMainMenu* Menu() const { return FMenu; }
  // Shows the menu's bar above the client area, which keeps its size.
  void SetMenu(TMainMenu* value);
  // The control focused when the form is shown.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* value);

  TModalResult ModalResult() const { return FModalResult; }
  // A non-zero result ends a modal showing.
  void SetModalResult(TModalResult value);
  TModalResult ShowModal();
  // Runs OnClose; the main form's closing ends Application->Run.
  void Close();

  // Showing places the form, fires OnShow and focuses ActiveControl.
  bool Visible() const override;
  void SetVisible(bool value) override;

  // For the backend. A key the focused control left to the form: Enter
  // presses the focused button, else the default button; Escape the cancel
  // button (enabled and shown). Returns whether a button was pressed.
  bool DialogKey(TDialogKey key, TControl* focused);
  // The window is asked to close (close box, Close): runs OnClose and
  // returns whether it closes; closing a modal form gives mrCancel, closing
  // the main form ends the program, whatever modal windows are open.
  bool CloseRequested();

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TCloseEvent OnClose;

 protected:
  // Fires OnCreate; an exception it raises is shown in the error box.
  void DoCreate();

 private:
  void DoShow();
  void Place();
  vcl::WSForm* FForm;  // the window's form side (the widget itself)
  TPosition FPosition = poDefaultPosOnly;
  bool FPlacePending = false;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TColor FColor = clBtnFace;
  TMainMenu* FMenu = nullptr;
  TWinControl* FActiveControl = nullptr;
  TModalResult FModalResult = mrNone;
  bool FModalLoopRuns = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// Constructed at static initialisation, before the application starts; the
// picture (PNG) must stay for the program's lifetime.
struct TProgramIcon {
  TProgramIcon(const std::uint8_t* png, std::size_t size);
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& value) { FTitle = value; }

  // Reference is set before the form's constructor runs, so handlers called
  // during its creation can use it; the first form becomes MainForm.
  template <class T>
  void CreateForm(T*& Reference) {
    Initialize();
    void* memory = ::operator new(sizeof(T));
    Reference = static_cast<T*>(memory);
    try {
      new (memory) T(this);
    } catch (...) {
      Reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    if (!FMainForm) FMainForm = Reference;
  }
  TCustomForm* MainForm() const { return FMainForm; }

  // Shows MainForm and runs the event loop until it is closed or Terminate.
  void Run();
  // Handles the events waiting now, Synchronize calls included.
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The error box: the exception's message with an error icon, modal.
  void ShowException(const std::exception& E);

 private:
  friend class TCustomForm;
  // Ends every modal window, as its close box would, and then Run.
  void MainFormClosed();
  AnsiString FTitle;
  std::vector<TCustomForm*> FModalForms;  // showing modally now, innermost last; the GUI thread's
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  void* FRunLoop = nullptr;
};

extern TApplication* Application;

namespace vcl {
// The control's form (the top of its parent chain), or none.
TCustomForm* ParentForm(TControl* control);
}  // namespace vcl
