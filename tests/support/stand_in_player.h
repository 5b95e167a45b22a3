#pragma once
#include <map>
#include <string>

#include "player/player_control.h"

namespace vantrel {

// The Flash control cannot exist here: this stand-in keeps the movie's variables the way the
// control reports them (with its "Unspecified error" for a missing one) and ignores everything
// else. Tests override the calls they watch.
class StandInPlayer : public PlayerControl {
 public:
  HWND Window() const override { return nullptr; }
  void SetMovie(const std::wstring&) override {}
  void SetLoop(bool) override {}
  void SetScaleMode(int) override {}
  void SetWMode(const std::wstring&) override {}
  void SetMenu(bool) override {}
  void SetBase(const std::wstring&) override {}
  std::wstring Base() const override { return {}; }
  void SetScale(const std::wstring&) override {}
  void SetBGColor(const std::wstring&) override {}
  void SetQuality2(const std::wstring&) override {}
  int FrameNum() override { return frame; }
  void SetVariable(const std::wstring& name, const std::wstring& value) override {
    variables[name] = value;
  }
  std::wstring GetVariable(const std::wstring& name) override {
    const auto found = variables.find(name);
    if (found == variables.end()) throw PlayerError{"Unspecified error"};
    return found->second;
  }
  void TGotoLabel(const std::wstring&, const std::wstring&) override {}
  void GotoFrame(int) override {}
  void Play() override {}
  void LoadMovie(int, const std::wstring&) override {}
  int FlashVersion() override { return 8; }

  std::map<std::wstring, std::wstring> variables;
  int frame = 0;
};

}  // namespace vantrel
