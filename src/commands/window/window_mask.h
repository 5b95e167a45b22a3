#pragma once
#include <windows.h>

#include <string>

namespace vantrel {

class BridgeHost;

// The window's mask image: a bitmap whose pixels of its top-left colour are cut out of the
// window's shape (pixel (x, y) of the mask is pixel (x, y) of the window, frame included), and
// everything outside the image too.
class WindowMask {
 public:
  explicit WindowMask(BridgeHost&) {}
  ~WindowMask();
  WindowMask(const WindowMask&) = delete;
  WindowMask& operator=(const WindowMask&) = delete;

  // The mask image becomes a copy of the bitmap file. Throws Failure when it cannot be read.
  void Load(const std::string& file);
  // Copies the top-left `size` × `size` pixels of the bitmap file onto the mask at (x, y);
  // nothing lands outside the mask image.
  void Paste(int x, int y, int size, const std::string& file);

  // Gives the window the mask's shape, or its rectangle back.
  void Apply(HWND window) const;
  static void Remove(HWND window);

  bool On() const { return on_; }
  void SetOn(bool on) { on_ = on; }

 private:
  HBITMAP image_ = nullptr;
  void* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool on_ = false;
};

}  // namespace vantrel
