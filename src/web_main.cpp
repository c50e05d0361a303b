// The page's program: options from the URL, the web platform, the main window's Load; the run ends
// in the platform's terminator, which tells the page.
#include <emscripten.h>

#include <iostream>
#include <string>

#include "shell/main_loop.h"
#include "text/text_pack.h"
#include "web/web_platform.h"
#include "window/korvel_order.h"

namespace {

// Where --preload-file puts the pictures and the text pack in the page's file system.
constexpr const char* kAssetDir = "/korvel";

EM_JS(int, korvel_page_deterministic, (), { return korvelPage.options.deterministic ? 1 : 0; });
EM_JS(double, korvel_page_tick_start, (), { return korvelPage.options.tickStart; });
EM_JS(double, korvel_page_seed, (), { return korvelPage.options.seed; });
EM_JS(int, korvel_page_pause_count, (), { return korvelPage.options.pauses.length; });
EM_JS(double, korvel_page_pause_at, (int i), { return korvelPage.options.pauses[i]; });
EM_JS(void, korvel_page_scale, (char* out, int size), { stringToUTF8(korvelPage.options.scale, out, size); });

platform::WebOptions PageOptions() {
  platform::WebOptions options;
  options.deterministic = korvel_page_deterministic() != 0;
  options.tickStart = static_cast<std::uint32_t>(korvel_page_tick_start());
  options.seed = static_cast<std::uint64_t>(korvel_page_seed());
  for (int i = 0, n = korvel_page_pause_count(); i < n; ++i) {
    options.pauses.insert(static_cast<std::int64_t>(korvel_page_pause_at(i)));
  }
  char scale[16] = {};
  korvel_page_scale(scale, sizeof scale);
  // An unknown name keeps the desktop's default.
  options.scale = platform::ParseScaleMode(scale).value_or(platform::ScaleMode::kSharp);
  return options;
}

}  // namespace

int main() {
  platform::SetTextPackPath(std::string(kAssetDir) + "/korvel-text.pack");
  platform::WebPlatform web(PageOptions());
  Korvel_Order order(web.services(), kAssetDir);
  Load(order);
  // Load ends every run through the terminator; reaching here is a fault, not a success.
  std::cerr << "korvel: the run ended without shutting down\n";
  web.terminator.Terminate(1);
}
