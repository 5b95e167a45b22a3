#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace vantrel {

// Raised when a GetVariable names a variable that does not exist or is null.
// Its text is what the command bridge recognises: "Unspecified error".
struct PlayerError {
  std::string message;
};

// The movie player as the host sees it: the properties, methods and event the host uses, and
// nothing else. One backend drives the Shockwave Flash ActiveX control, the other is the
// built-in player. All calls are made on the main thread, except those of the remote-control
// server, which reach the player through the main-thread hand-off.
class PlayerControl {
 public:
  using FSCommandHandler =
      std::function<void(const std::wstring& command, const std::wstring& args)>;

  virtual ~PlayerControl() = default;

  // The player's window, a child of the window given at creation.
  virtual HWND Window() const = 0;

  // Properties (all written; FrameNum is read).
  // Returns once the player no longer needs the file at `path`.
  virtual void SetMovie(const std::wstring& path) = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual void SetScaleMode(int mode) = 0;  // 0 show all, 2 exact fit
  virtual void SetWMode(const std::wstring& mode) = 0;
  virtual void SetMenu(bool offered) = 0;
  virtual void SetBase(const std::wstring& base) = 0;
  virtual std::wstring Base() const = 0;
  virtual void SetScale(const std::wstring& scale) = 0;
  virtual void SetBGColor(const std::wstring& colour) = 0;
  virtual void SetQuality2(const std::wstring& quality) = 0;
  virtual int FrameNum() = 0;  // current frame, counted from 0

  // Methods.
  virtual void SetVariable(const std::wstring& name, const std::wstring& value) = 0;
  virtual std::wstring GetVariable(const std::wstring& name) = 0;  // throws PlayerError
  virtual void TGotoLabel(const std::wstring& target, const std::wstring& label) = 0;
  virtual void GotoFrame(int frame) = 0;
  virtual void Play() = 0;
  virtual void LoadMovie(int layer, const std::wstring& url) = 0;
  virtual int FlashVersion() = 0;

  // Offers a keyboard message meant for the player's windows to the player's own accelerator
  // handling (the ActiveX control's); true when the player consumed it.
  virtual bool TranslateAccelerator(MSG&) { return false; }

  // Event: raised on the main thread while the movie runs an fscommand call.
  void OnFSCommand(FSCommandHandler handler) { fsCommand_ = std::move(handler); }

 protected:
  void RaiseFSCommand(const std::wstring& command, const std::wstring& args) {
    if (fsCommand_) fsCommand_(command, args);
  }

 private:
  FSCommandHandler fsCommand_;
};

}  // namespace vantrel
