#pragma once
// The window's keyboard and display: presents the VideoState in an SDL window whenever the
// game waits, and turns the window's key presses and text input into the keyboard queue.
// Every wait sleeps in SDL's event wait until an event, a due blink or cursor toggle, or the
// end of the wait: no CPU while idle. Alt+Enter toggles full screen; closing the window ends
// the program as Ctrl-C does.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "host/front_end_keyboard.h"
#include "host/side_panel.h"
#include "platform/code_page.h"
#include "platform/video.h"
#include "window/frame_renderer.h"
#include "window/side_panel_view.h"
#include "window/viewport.h"

namespace bravik::window {

// No window could be opened (no display, no video driver); nothing was shown.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  bool integerScaling = false;
  bool fullScreen = false;
  platform::CodePage codePage = platform::CodePage::cp437();  // of typed text; the fonts draw in it too
  // Shown beside the PC's screen (party mode's room); its removal marks take mouse clicks.
  host::SidePanel* panel = nullptr;
};

// The exit status after the window was closed or Ctrl+C pressed (128 + SIGINT, as in the
// terminal).
inline constexpr int windowClosedStatus = 130;

class WindowSession final : public host::FrontEndKeyboard {
 public:
  // Opens the window (throws WindowError).
  WindowSession(platform::VideoState& video, VgaFonts fonts, WindowOptions options);
  ~WindowSession() override;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Shows the changes since the last frame.
  void flush() override;
  // Handles the events already waiting, without sleeping.
  void takeEvents();

  bool fullScreen() const { return fullScreen_; }
  const FrameRenderer& renderer() const { return renderer_; }
  Viewport viewport() const;

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };

  // Sleeps in SDL's event wait for at most `timeoutMs` (-1: no limit), then handles the events.
  void sleep(int timeoutMs) override;
  // The next blink toggle and the next cursor toggle.
  std::optional<std::uint64_t> nextWake(std::uint64_t now) override;
  // A user event wakes SDL_WaitEvent; the event itself is ignored.
  void interruptSleep() override {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
  void handle(const SDL_Event& event);
  void handleKey(const SDL_KeyboardEvent& key);
  void toggleFullScreen();
  void present();
  void click(const SDL_MouseButtonEvent& button);
  void presentPanel(const Viewport& where);
  PanelLayout layout() const;

  platform::VideoState& video_;
  FrameRenderer renderer_;
  WindowOptions options_;
  bool videoStarted_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> sdlRenderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool redraw_ = true;  // the window needs presenting again (exposed, resized)
  bool lastBlink_ = true;
  bool lastCursor_ = true;
  bool swallowText_ = false;  // the event just handled was a key press that gave a code
  bool fullScreen_ = false;
  // The side panel: its picture, its texture, and the event its changes post from any thread.
  std::optional<SidePanelPicture> panel_;
  std::unique_ptr<SDL_Texture, TextureDeleter> panelTexture_;
  std::uint32_t panelEvent_ = 0;
  bool panelStale_ = true;
  bool panelChanged_ = true;  // the picture has pixels its texture has not
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace bravik::window
