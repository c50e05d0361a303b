// The shared-memory image and its puts, on the libX11 and libXext SDL loaded (the program links no X
// library of its own).
#include "sdl/x11_shm_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>

#include "sdl/x11_errors.h"

namespace platform {

namespace {

void* Library(const char* name) {
  void* library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  return library != nullptr ? library : dlopen(name, RTLD_LAZY);
}

template <typename F>
bool Find(void* library, F& function, const char* name) {
  function = library != nullptr ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
  return function != nullptr;
}

}  // namespace

struct X11ShmImage::Connection {
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XCreateGC) createGc = nullptr;
  decltype(&XFreeGC) freeGc = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XNextRequest) nextRequest = nullptr;
  decltype(&XLastKnownRequestProcessed) lastKnownRequestProcessed = nullptr;
  decltype(&XDisplayString) displayString = nullptr;
  decltype(&XShmQueryExtension) shmQueryExtension = nullptr;
  decltype(&XShmCreateImage) shmCreateImage = nullptr;
  decltype(&XShmAttach) shmAttach = nullptr;
  decltype(&XShmDetach) shmDetach = nullptr;
  decltype(&XShmPutImage) shmPutImage = nullptr;

  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;

  bool Load() {
    void* x11 = Library("libX11.so.6");
    void* xext = Library("libXext.so.6");
    return Find(x11, getWindowAttributes, "XGetWindowAttributes") && Find(x11, createGc, "XCreateGC") &&
           Find(x11, freeGc, "XFreeGC") && Find(x11, sync, "XSync") && Find(x11, flush, "XFlush") &&
           Find(x11, nextRequest, "XNextRequest") &&
           Find(x11, lastKnownRequestProcessed, "XLastKnownRequestProcessed") &&
           Find(x11, displayString, "XDisplayString") && Find(xext, shmQueryExtension, "XShmQueryExtension") &&
           Find(xext, shmCreateImage, "XShmCreateImage") && Find(xext, shmAttach, "XShmAttach") &&
           Find(xext, shmDetach, "XShmDetach") && Find(xext, shmPutImage, "XShmPutImage");
  }
};

std::unique_ptr<X11ShmImage> X11ShmImage::Create(SDL_Window* window, std::string& why) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
    why = "not on X11";
    return nullptr;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    why = "SDL tells no X11 window";
    return nullptr;
  }
  auto x = std::make_unique<Connection>();
  if (!x->Load()) {
    why = "libX11 or libXext lacks a function it needs";
    return nullptr;
  }
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  // Shared memory is only shared with a server on this machine (a remote one would attach a segment
  // of its own machine's that has the same number).
  const char* name = x->displayString(x->display);
  if (name == nullptr || (name[0] != ':' && std::strncmp(name, "unix:", 5) != 0)) {
    why = "the X server is not a local one";
    return nullptr;
  }
  if (x->shmQueryExtension(x->display) != True) {
    why = "the X server has no MIT-SHM";
    return nullptr;
  }
  XWindowAttributes attributes{};
  if (x->getWindowAttributes(x->display, x->window, &attributes) == 0 || attributes.visual == nullptr) {
    why = "the window's attributes cannot be read";
    return nullptr;
  }
  const Visual* visual = attributes.visual;
  // A DirectColor visual is taken as SDL takes it, its colour maps as they are.
  const bool rgb = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (attributes.depth != 24 || !rgb || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
    why = "the window's pixels are not 24-bit XRGB (depth " + std::to_string(attributes.depth) + ")";
    return nullptr;
  }
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  XGCValues values{};
  values.graphics_exposures = False;
  x->gc = x->createGc(x->display, x->window, GCGraphicsExposures, &values);
  if (x->gc == nullptr) {
    why = "no graphics context for the window";
    return nullptr;
  }
  return std::unique_ptr<X11ShmImage>(new X11ShmImage(window, std::move(x)));
}

X11ShmImage::X11ShmImage(SDL_Window* window, std::unique_ptr<Connection> connection)
    : window_(window), x_(std::move(connection)) {}

X11ShmImage::~X11ShmImage() {
  Release();
  if (x_->gc != nullptr) x_->freeGc(x_->display, x_->gc);
  // Sent with whatever the connection sends next, or at its end: nothing here waits for the server.
  x_->flush(x_->display);
}

void X11ShmImage::Release() {
  // The server keeps its own mapping until it has detached, so the memory may go at once here; the
  // segment itself was marked for removal as soon as both sides had it.
  if (x_->attached) x_->shmDetach(x_->display, &x_->segment);
  x_->attached = false;
  if (x_->segment.shmaddr != nullptr) shmdt(x_->segment.shmaddr);
  x_->segment = XShmSegmentInfo{};
  if (x_->image != nullptr) {
    x_->image->data = nullptr;
    XDestroyImage(x_->image);
  }
  x_->image = nullptr;
  pixels_ = nullptr;
  width_ = height_ = pitch_ = 0;
  pending_ = false;
}

bool X11ShmImage::Resize(int width, int height, std::string& why) {
  if (width == width_ && height == height_ && pixels_ != nullptr) return true;
  Release();
  if (width <= 0 || height <= 0) {
    why = "the window has no area";
    return false;
  }
  XImage* image = x_->shmCreateImage(x_->display, x_->visual, static_cast<unsigned>(x_->depth), ZPixmap, nullptr,
                                     &x_->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    why = "XShmCreateImage failed";
    return false;
  }
  x_->image = image;
  if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst || image->bytes_per_line % 4 != 0) {
    why = "the image's pixels are not 32-bit little-endian words";
    Release();
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  x_->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (x_->segment.shmid < 0) {
    why = "no shared-memory segment of " + std::to_string(bytes) + " bytes (" + std::strerror(errno) + ")";
    Release();
    return false;
  }
  void* address = shmat(x_->segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    why = std::string("the segment cannot be mapped (") + std::strerror(errno) + ")";
    shmctl(x_->segment.shmid, IPC_RMID, nullptr);
    x_->segment.shmaddr = nullptr;
    Release();
    return false;
  }
  x_->segment.shmaddr = static_cast<char*>(address);
  x_->segment.readOnly = False;
  image->data = x_->segment.shmaddr;
  int errors = 0;
  {
    // The server attaches the segment or refuses (another user's server, a sandbox): only its answer
    // tells, so this one time the image waits for it.
    X11ErrorTrap trap(window_);
    x_->attached = x_->shmAttach(x_->display, &x_->segment) == True;
    errors = trap.Errors(window_);
  }
  // Once both sides have it, the segment goes when the last of them detaches or ends.
  shmctl(x_->segment.shmid, IPC_RMID, nullptr);
  if (!x_->attached || errors > 0) {
    why = "the X server refused to attach the shared-memory segment";
    x_->attached = false;
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  pitch_ = image->bytes_per_line / 4;
  pixels_ = reinterpret_cast<std::uint32_t*>(x_->segment.shmaddr);
  return true;
}

std::uint32_t* X11ShmImage::Pixels() {
  if (pending_) {
    // The completion event of the last put carries its request number; reading it (any event pump
    // does) tells Xlib that the server is past that request. Request numbers wrap: compared as a
    // difference.
    if (static_cast<long>(x_->lastKnownRequestProcessed(x_->display) - putSerial_) < 0) {
      x_->sync(x_->display, False);
      ++waits_;
    }
    pending_ = false;
  }
  return pixels_;
}

int X11ShmImage::Put(const SDL_Rect* rects, int count) {
  if (pixels_ == nullptr) return 0;
  const SDL_Rect bounds{0, 0, width_, height_};
  // The last put asks for the completion event: the server handles requests in order.
  int last = -1;
  for (int i = 0; i < count; ++i) {
    if (SDL_HasIntersection(&rects[i], &bounds) == SDL_TRUE) last = i;
  }
  int put = 0;
  for (int i = 0; i <= last; ++i) {
    SDL_Rect r;
    if (SDL_IntersectRect(&rects[i], &bounds, &r) != SDL_TRUE) continue;
    if (i == last) putSerial_ = x_->nextRequest(x_->display);
    x_->shmPutImage(x_->display, x_->window, x_->gc, x_->image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                    static_cast<unsigned>(r.h), i == last ? True : False);
    ++put;
  }
  if (put > 0) {
    pending_ = true;
    x_->flush(x_->display);
  }
  return put;
}

}  // namespace platform
