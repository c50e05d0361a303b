// The window's pixels in an X11 shared-memory image of our own (MIT-SHM), put into the window with no
// round trip to the X server per frame. SDL's window surface puts its image the same way and then
// waits for the server to answer (XSync), so that the next frame may write the memory again: a
// sleep and a wake-up every frame. Here each put asks for the server's completion event instead,
// which the next frame's event pump has long read; only a frame that comes before it waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Rect;

namespace platform {

class X11ShmImage {
 public:
  // The image of an X11 window whose visual is XRGB8888 on a local X server with MIT-SHM, or null
  // (with `why`) where it cannot be: another video driver, a remote server, another pixel format.
  static std::unique_ptr<X11ShmImage> Create(SDL_Window* window, std::string& why);
  ~X11ShmImage();
  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;

  // Makes the image width x height (anew where its size differs; its pixels are then undefined).
  // False (with `why`) when the segment cannot be made or attached.
  bool Resize(int width, int height, std::string& why);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // XRGB8888 rows of Pitch() pixels, free to be written: the X server has read the last put (where
  // its completion has not been seen yet, this waits for it).
  std::uint32_t* Pixels();
  int Pitch() const { return pitch_; }
  // Puts these rectangles of the image into the window at the same places (clipped to the image)
  // and sends the requests; does not wait. Returns how many were put.
  int Put(const SDL_Rect* rects, int count);
  // How many times Pixels() had to wait for the server (its completion was not in yet).
  std::int64_t Waits() const { return waits_; }

 private:
  struct Connection;
  X11ShmImage(SDL_Window* window, std::unique_ptr<Connection> connection);
  void Release();

  SDL_Window* window_;
  std::unique_ptr<Connection> x_;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  std::uint32_t* pixels_ = nullptr;
  bool pending_ = false;           // a put whose completion is not known yet
  unsigned long putSerial_ = 0;    // the request number of the last put
  std::int64_t waits_ = 0;
};

}  // namespace platform
