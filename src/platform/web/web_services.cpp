// The page's clock and run ending, what an uncaught exception says, and the back-end
// wired together.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "web/web_platform.h"

// The C++ runtime's own test of a catch clause against a thrown type, adjusting the object's address.
extern "C" int __cxa_can_catch(const std::type_info* catchType, const std::type_info* thrownType, void** thrown);

// Called by the page build's exception throw (web_library.js), which catches nothing: the message
// of the thrown object when it is a std::exception, or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvel_thrown_what(void* thrown, const std::type_info* type) {
  void* object = thrown;
  if (thrown == nullptr || type == nullptr || __cxa_can_catch(&typeid(std::exception), type, &object) == 0) return nullptr;
  return static_cast<const std::exception*>(object)->what();
}

namespace platform {

namespace {

EM_JS(void, korvel_page_ended, (int status, double flips), { korvelPage.ended(status, flips); });
// Never resolves: the program's stack stays unwound, and its page keeps what it shows.
EM_ASYNC_JS(void, korvel_page_halt, (), { await new Promise(() => {}); });

}  // namespace

std::uint32_t WebClock::GetTickCount() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(emscripten_get_now())) & 0xFFFFFFFFu);
}

void WebTerminator::Terminate(int status) {
  korvel_page_ended(status, static_cast<double>(display_.Flips()));
  korvel_page_halt();
  std::abort();  // not reached: the halt never returns
}

WebPlatform::WebPlatform(const WebOptions& opts)
    : options(opts),
      virtualClock(opts.tickStart),
      virtualRandom(virtualClock, opts.seed),
      display(input, options, options.deterministic ? &virtualClock : nullptr),
      window(input),
      platform_{display,
                options.deterministic ? static_cast<TickClock&>(virtualClock) : static_cast<TickClock&>(realClock),
                options.deterministic ? static_cast<RandomSource&>(virtualRandom) : static_cast<RandomSource&>(realRandom),
                input,
                terminator,
                window,
                nullptr} {}

}  // namespace platform
