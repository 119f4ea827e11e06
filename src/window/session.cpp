/*
 * Puts a VideoState on screen through SDL and feeds the keyboard queue from the same window's
 * events. Events arrive in sleep or takeEvents and go through handle, which queues key strokes,
 * throws ProgramExit on closing, or sets flags such as redraw_ and panelStale_. Events do not
 * draw: flush later weighs those flags, the video's dirty flag and the blink phases, and calls
 * present when the picture needs it. Pixels go from the renderers into streaming textures, which
 * are scaled into rectangles worked out anew for each frame.
 */
#include "window/session.h"

#include <string>

#include "host/quiet_stderr.h"
#include "platform/exit.h"
#include "window/keys.h"

namespace bravik::window {
namespace {

// Opened at the monitor's 4:3 shape, 960x720 being 720x400 stretched to it.
constexpr int initialWidth = 960;
constexpr int initialHeight = 720;

// Asked by both nextWake and flush, so that the wait wakes for the cursor toggles that flush would
// draw and for no others.
bool textCursorShown(const platform::VideoState& video) {
  return video.mode != platform::modeGraphics && video.cursorVisible();
}

}  // namespace

// The destructor does not run when a constructor throws, so each failure below undoes by itself
// what was started before it.
WindowSession::WindowSession(platform::VideoState& video, VgaFonts fonts, WindowOptions options)
    : video_(video), renderer_(fonts), options_(options) {
  const host::QuietStandardError quiet;  // the video back ends' complaints; WindowError says why
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  videoStarted_ = true;
  // SDL reads this hint when a texture is created, so it is set before present makes the first
  // one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options.integerScaling ? "nearest" : "linear");
  // With a panel the window opens half as wide again: the panel stands beside the 4:3 screen.
  const int width = options.panel != nullptr ? initialWidth * 3 / 2 : initialWidth;
  // With a panel this is 1440x720: without integer scaling layOutWithPanel gives the screen 960 of
  // the width and the panel 480.
  window_.reset(SDL_CreateWindow("bravik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, initialHeight,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    // Copied first, because the SDL calls that follow may replace the error message.
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("cannot open a window: " + why);
  }
  SDL_SetWindowMinimumSize(window_.get(), graphicsFrameWidth, graphicsFrameHeight);
  sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!sdlRenderer_) {
    const std::string why = SDL_GetError();
    // The window goes before the video subsystem it belongs to; left to the member's own
    // destructor it would go after.
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("cannot draw in the window: " + why);
  }
  if (options.fullScreen) toggleFullScreen();
  if (options.panel != nullptr) {
    // renderer_ took its fonts from the same parameter in the initialiser list, so only this last
    // use may move them.
    panel_.emplace(*options.panel, std::move(fonts));
    panelEvent_ = SDL_RegisterEvents(1);
    // The room changes on its server's thread, which may outlive the window: a change after
    // the window closed posts nothing.
    options.panel->onChange([open = open_, type = panelEvent_] {
      // The callback holds its own share of the open flag and no pointer to the session, so it can
      // still be called after the session is gone. SDL_RegisterEvents returns -1 when no event
      // numbers are left, and then nothing is posted.
      if (!open->load() || type == static_cast<std::uint32_t>(-1)) return;
      SDL_Event event{};
      event.type = type;
      SDL_PushEvent(&event);
    });
  }
  // SDL sends SDL_TEXTINPUT only while text input is started, and handle takes typed characters
  // from those events.
  SDL_StartTextInput();
}

WindowSession::~WindowSession() {
  // Lowered first, so that panel changes during the teardown post no event. The textures then go
  // before their renderer, since destroying an SDL renderer frees its textures too, and the
  // renderer before its window.
  open_->store(false);
  SDL_StopTextInput();
  panelTexture_.reset();
  texture_.reset();
  sdlRenderer_.reset();
  window_.reset();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();  // nothing else of the program uses SDL
}

// Empty when no toggle would change the picture, so an idle screen without blinking cells or a
// cursor asks for no wake.
std::optional<std::uint64_t> WindowSession::nextWake(std::uint64_t now) {
  std::optional<std::uint64_t> wake;
  if (platform::hasBlinkingCells(video_)) wake = platform::nextBlinkToggle(now);
  if (textCursorShown(video_)) wake = host::earliest(wake, nextCursorToggle(now));
  return wake;
}

void WindowSession::sleep(int timeoutMs) {
  SDL_Event event;
  const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
  // The wait has already taken this event off SDL's queue, so it must be handled here. When the
  // time runs out got is 0 and the event holds nothing.
  if (got != 0) handle(event);
  takeEvents();
}

void WindowSession::takeEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
}

void WindowSession::handle(const SDL_Event& event) {
  // Only the text that comes right with a key press belongs to it.
  const bool swallow = swallowText_;
  // Cleared by every event and set again only by handleKey, so it reaches no further than the very
  // next event.
  swallowText_ = false;
  switch (event.type) {
    case SDL_QUIT: throw platform::ProgramExit{windowClosedStatus, {}};
    case SDL_KEYDOWN: handleKey(event.key); break;
    case SDL_TEXTINPUT:
      if (!swallow)
        for (const platform::KeyStroke& key : windowText(event.text.text, options_.codePage)) queue_.push(key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw platform::ProgramExit{windowClosedStatus, {}};
      redraw_ = true;  // exposed, resized, shown: present again
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The textures' contents may be lost with the device. With both dropped, present and
      // presentPanel create and fill new ones.
      texture_.reset();
      panelTexture_.reset();
      renderer_.invalidate();
      redraw_ = true;
      panelStale_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN: click(event.button); break;
    default:
      // The event's number is known only at run time, so it cannot be a case label.
      if (panel_ && event.type == panelEvent_) panelStale_ = true;
      break;
  }
}

void WindowSession::handleKey(const SDL_KeyboardEvent& key) {
  const auto modifiers = static_cast<std::uint16_t>(key.keysym.mod);
  const SDL_Keycode code = key.keysym.sym;
  if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
    // Repeats are ignored, or holding the keys down would flip the mode back and forth.
    if (key.repeat == 0) toggleFullScreen();
    swallowText_ = true;
    return;
  }
  const WindowKey result = windowKey(code, modifiers);
  if (result.interrupt) throw platform::ProgramExit{windowClosedStatus, {}};
  // A key with a code of its own is queued here and its text dropped, or one press would count
  // twice. Without a code the flag stays down, and the character comes with the text event.
  if (result.key) {
    queue_.push(*result.key);
    swallowText_ = true;
  }
}

void WindowSession::toggleFullScreen() {
  fullScreen_ = !fullScreen_;
  SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  redraw_ = true;
}

Viewport WindowSession::viewport() const {
  if (panel_) return layout().screen;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(sdlRenderer_.get(), &width, &height);
  return fitFrame(width, height, renderer_.height(), options_.integerScaling);
}

PanelLayout WindowSession::layout() const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(sdlRenderer_.get(), &width, &height);
  return layOutWithPanel(width, height, renderer_.height(), options_.integerScaling);
}

// A click on a phone's removal mark in the panel; the game never sees the mouse.
void WindowSession::click(const SDL_MouseButtonEvent& button) {
  if (!panel_ || button.button != SDL_BUTTON_LEFT) return;
  // The mouse is in the window's points, the layout in the renderer's pixels (a HiDPI screen).
  int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(sdlRenderer_.get(), &pixelWidth, &pixelHeight);
  // Both sizes are divisors below.
  if (windowWidth <= 0 || windowHeight <= 0) return;
  // For a window of 1440x720 points drawn at 2880x1440 pixels, a click at x 1000 becomes 2000.
  // Without integer scaling the panel starts at 1920 and is 960 wide, so that is column 80 * 40 /
  // 960 = 3.
  const auto cell =
      panelCellAt(layout().panel, button.x * pixelWidth / windowWidth, button.y * pixelHeight / windowHeight);
  if (!cell) return;
  if (const int item = panel_->removalAt(*cell); item != 0) options_.panel->remove(item);
}

void WindowSession::flush() {
  const std::uint64_t now = host::steadyMilliseconds();
  const bool blink = platform::blinkVisibleAt(now);
  const bool cursor = cursorVisibleAt(now);
  // A phase change counts only when something on the screen shows it; otherwise each toggle would
  // redraw an unchanged picture.
  const bool phaseChanged = (blink != lastBlink_ && platform::hasBlinkingCells(video_)) ||
                            (cursor != lastCursor_ && textCursorShown(video_));
  if (panel_ && panelStale_) {
    panelStale_ = false;
    // panelChanged_ is only raised here. It stays up until presentPanel has copied the picture to
    // the texture.
    if (panel_->refresh()) panelChanged_ = true;
    if (panelChanged_ || !panelTexture_) redraw_ = true;
  }
  if (!video_.dirty && !redraw_ && !phaseChanged) return;
  lastBlink_ = blink;
  lastCursor_ = cursor;
  const int drawn = renderer_.render(video_, blink, cursor);
  video_.dirty = false;
  // The game may have written the same cells again: no pixel changed and the texture still
  // matches, so the frame on screen stands.
  if (drawn == 0 && !redraw_ && texture_) return;
  redraw_ = false;
  present();
}

void WindowSession::present() {
  SDL_Renderer* sdl = sdlRenderer_.get();
  // A texture's size is fixed, so a frame of another size needs a new one.
  if (!texture_ || textureWidth_ != renderer_.width() || textureHeight_ != renderer_.height()) {
    texture_.reset(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, renderer_.width(),
                                     renderer_.height()));
    textureWidth_ = renderer_.width();
    textureHeight_ = renderer_.height();
  }
  if (texture_)
    SDL_UpdateTexture(texture_.get(), nullptr, renderer_.pixels().data(),
                      renderer_.width() * static_cast<int>(sizeof(Rgba)));
  // The clear gives the black bars, and is needed for every frame because SDL does not keep the
  // back buffer's contents after presenting.
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0xFF);
  SDL_RenderClear(sdl);
  const Viewport v = viewport();
  const SDL_Rect target{v.x, v.y, v.width, v.height};
  if (texture_) SDL_RenderCopy(sdl, texture_.get(), nullptr, &target);
  if (panel_) presentPanel(layout().panel);
  SDL_RenderPresent(sdl);
}

// The upload passes the full frame's line length in bytes while the texture is only
// panelFrameWidth wide, so SDL copies the start of each line and skips the rest.
void WindowSession::presentPanel(const Viewport& where) {
  SDL_Renderer* sdl = sdlRenderer_.get();
  const FrameRenderer& picture = panel_->renderer();
  if (!panelTexture_) {
    panelTexture_.reset(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          panelFrameWidth, picture.height()));
    // A new texture is empty, so the picture must be uploaded even if the panel has not changed.
    panelChanged_ = true;
  }
  if (!panelTexture_) return;
  // The panel's cells are the left 40 columns of its renderer's frame; the texture keeps them
  // from one frame of the game's screen to the next until the panel changes.
  if (panelChanged_)
    SDL_UpdateTexture(panelTexture_.get(), nullptr, picture.pixels().data(),
                      picture.width() * static_cast<int>(sizeof(Rgba)));
  panelChanged_ = false;
  const SDL_Rect target{where.x, where.y, where.width, where.height};
  SDL_RenderCopy(sdl, panelTexture_.get(), nullptr, &target);
}

}  // namespace bravik::window
