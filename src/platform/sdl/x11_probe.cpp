// The X server probes, on libxcb found at run time: the program links no X library of its own.
#include "sdl/x11_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

// The few libxcb entry points the probes use, looked up once in the library SDL has loaded (or
// loaded here where it has not). `ok` is false when any is missing.
struct Xcb {
  using Connect = xcb_connection_t* (*)(const char*, int*);
  using HasError = int (*)(xcb_connection_t*);
  using Disconnect = void (*)(xcb_connection_t*);
  using QueryExtension = xcb_query_extension_cookie_t (*)(xcb_connection_t*, std::uint16_t, const char*);
  using QueryExtensionReply = xcb_query_extension_reply_t* (*)(xcb_connection_t*, xcb_query_extension_cookie_t,
                                                               xcb_generic_error_t**);
  using InternAtom = xcb_intern_atom_cookie_t (*)(xcb_connection_t*, std::uint8_t, std::uint16_t, const char*);
  using InternAtomReply = xcb_intern_atom_reply_t* (*)(xcb_connection_t*, xcb_intern_atom_cookie_t,
                                                       xcb_generic_error_t**);
  using GetProperty = xcb_get_property_cookie_t (*)(xcb_connection_t*, std::uint8_t, xcb_window_t, xcb_atom_t,
                                                    xcb_atom_t, std::uint32_t, std::uint32_t);
  using GetPropertyReply = xcb_get_property_reply_t* (*)(xcb_connection_t*, xcb_get_property_cookie_t,
                                                         xcb_generic_error_t**);
  using PropertyValue = void* (*)(const xcb_get_property_reply_t*);
  using PropertyValueLength = int (*)(const xcb_get_property_reply_t*);
  using GetSetup = const xcb_setup_t* (*)(xcb_connection_t*);
  using RootsLength = int (*)(const xcb_setup_t*);

  // Both dlopen calls take a reference on the library, and RTLD_NOLOAD does so only if it is
  // already in the process. The destructor's single dlclose therefore balances whichever call
  // succeeded.
  Xcb() {
    library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) library = dlopen("libxcb.so.1", RTLD_LAZY);
    if (library == nullptr) return;
    // The chain stops at the first name not found and leaves the later pointers null, so nothing
    // may be called through this object until `ok` has been tested.
    ok = Find(connect, "xcb_connect") && Find(hasError, "xcb_connection_has_error") &&
         Find(disconnect, "xcb_disconnect") && Find(queryExtension, "xcb_query_extension") &&
         Find(queryExtensionReply, "xcb_query_extension_reply") && Find(internAtom, "xcb_intern_atom") &&
         Find(internAtomReply, "xcb_intern_atom_reply") && Find(getProperty, "xcb_get_property") &&
         Find(getPropertyReply, "xcb_get_property_reply") && Find(propertyValue, "xcb_get_property_value") &&
         Find(propertyValueLength, "xcb_get_property_value_length") && Find(getSetup, "xcb_get_setup") &&
         Find(rootsLength, "xcb_setup_roots_length");
  }
  // The function pointers may dangle after this, so a connection opened through them has to be
  // disconnected while the object still lives.
  ~Xcb() {
    if (library != nullptr) dlclose(library);
  }
  // A copy would close the same handle a second time for one dlopen.
  Xcb(const Xcb&) = delete;
  Xcb& operator=(const Xcb&) = delete;

  // F is deduced from the member passed in, and dlsym knows no types: nothing checks that the name
  // belongs to that signature, so the two must be kept in step by hand.
  template <typename F>
  bool Find(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
  }

  // The one window a WINDOW property holds, or 0 when there is none (or no such window).
  xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) const {
    // For a window that is gone the server answers with an error: the reply is then null and the
    // error is heap memory to be freed here. On success it stays null, which free accepts.
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        getPropertyReply(connection, getProperty(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), &error);
    std::free(error);
    xcb_window_t value = 0;
    // A reply alone proves little: an absent property comes back with type None and no bytes, and
    // one of another type without its value. The length test keeps the copy below inside the
    // reply.
    if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        propertyValueLength(reply) >= 4) {
      // The value lies inside the reply's own memory, so it is copied out before the reply is
      // freed.
      std::memcpy(&value, propertyValue(reply), sizeof value);
    }
    std::free(reply);
    return value;
  }

  void* library = nullptr;
  bool ok = false;
  Connect connect = nullptr;
  HasError hasError = nullptr;
  Disconnect disconnect = nullptr;
  QueryExtension queryExtension = nullptr;
  QueryExtensionReply queryExtensionReply = nullptr;
  InternAtom internAtom = nullptr;
  InternAtomReply internAtomReply = nullptr;
  GetProperty getProperty = nullptr;
  GetPropertyReply getPropertyReply = nullptr;
  PropertyValue propertyValue = nullptr;
  PropertyValueLength propertyValueLength = nullptr;
  GetSetup getSetup = nullptr;
  RootsLength rootsLength = nullptr;
};

}  // namespace

int X11ScreenCount() {
  const Xcb xcb;
  if (!xcb.ok) return 1;
  xcb_connection_t* connection = xcb.connect(nullptr, nullptr);
  if (connection == nullptr) return 1;
  int count = 1;
  if (xcb.hasError(connection) == 0) {
    // The setup data belongs to the connection, so the roots are counted before the disconnect.
    if (const xcb_setup_t* setup = xcb.getSetup(connection); setup != nullptr) count = xcb.rootsLength(setup);
  }
  xcb.disconnect(connection);
  return count;
}

bool X11MayAccelerateOpenGl() {
  const Xcb xcb;
  if (!xcb.ok) return true;
  bool may = true;
  // xcb_connect gives a connection in an error state rather than none; it is freed all the same.
  xcb_connection_t* connection = xcb.connect(nullptr, nullptr);
  if (connection == nullptr) return true;
  if (xcb.hasError(connection) == 0) {
    // The order matters to the verdict below: index 0 is required, while 1 to 3 are alternatives
    // to one another.
    constexpr const char* kNames[] = {"GLX", "DRI3", "DRI2", "NV-GLX"};
    xcb_query_extension_cookie_t cookies[std::size(kNames)];
    // All the queries go out before any reply is read, so the four share one round trip instead of
    // waiting for one each.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      cookies[i] = xcb.queryExtension(connection, static_cast<std::uint16_t>(std::strlen(kNames[i])), kNames[i]);
    }
    bool present[std::size(kNames)] = {};
    bool answered = true;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      xcb_query_extension_reply_t* answer = xcb.queryExtensionReply(connection, cookies[i], nullptr);
      if (answer == nullptr) {
        // One lost reply leaves the verdict at "maybe" (true), but the loop goes on so that the
        // remaining replies are still collected and freed.
        answered = false;
        continue;
      }
      present[i] = answer->present != 0;
      std::free(answer);
    }
    // GLX with DRI2 alone gives 1 && (0 || 1 || 0), true; GLX with none of the three gives 1 && 0,
    // false; DRI3 without GLX is false too.
    if (answered) may = present[0] && (present[1] || present[2] || present[3]);
  }
  xcb.disconnect(connection);
  return may;
}

WindowManager X11WindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the structure the caller was built with, so it
  // is filled in before the call.
  SDL_VERSION(&info.version);
  // The subsystem is checked before `info.info.x11` is touched, because that member shares a union
  // with the other window systems' data.
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return WindowManager::kUnknown;
  }
  Display* display = info.info.x11.display;
  // SDL's own connection: libX11 hands out the XCB connection underneath it.
  void* xlibXcb = dlopen("libX11-xcb.so.1", RTLD_LAZY);
  if (xlibXcb == nullptr) return WindowManager::kUnknown;
  using GetConnection = xcb_connection_t* (*)(Display*);
  const auto getConnection = reinterpret_cast<GetConnection>(dlsym(xlibXcb, "XGetXCBConnection"));
  const Xcb xcb;
  WindowManager result = WindowManager::kUnknown;
  if (getConnection != nullptr && xcb.ok) {
    // This connection is borrowed from SDL, so unlike in the two probes above it is never
    // disconnected here.
    if (xcb_connection_t* connection = getConnection(display); connection != nullptr) {
      constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
      xcb_intern_atom_reply_t* atom = xcb.internAtomReply(
          connection, xcb.internAtom(connection, 1, static_cast<std::uint16_t>(sizeof kCheck - 1), kCheck), nullptr);
      if (atom != nullptr) {
        // With only_if_exists, no atom means no manager has ever announced itself on this server.
        result = WindowManager::kNone;
        if (atom->atom != XCB_ATOM_NONE) {
          // DefaultRootWindow is a macro that reads the Display structure, so it needs no libX11
          // symbol at link time.
          const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display));
          const xcb_window_t check = xcb.WindowProperty(connection, root, atom->atom);
          // The zero test is needed because a failed lookup also returns 0, and 0 would then equal
          // itself. If the root names a window that has since gone, the second lookup gives 0,
          // which differs from `check`, and the result stays kNone.
          if (check != 0 && xcb.WindowProperty(connection, check, atom->atom) == check) result = WindowManager::kRunning;
        }
        std::free(atom);
      }
    }
  }
  dlclose(xlibXcb);
  return result;
}

}  // namespace platform
