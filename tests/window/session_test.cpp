// The window under SDL's offscreen video driver: events in, keyboard codes out, frames shown.
#include "window/session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/exit.h"
#include "terminal/session.h"
#include "window/screenshot_keyboard.h"
#include "window_fixture.h"

namespace bravik::window {
namespace {

class Window : public ::testing::Test {
 protected:
  // Where SDL cannot open a window, the WindowError becomes a skip with its reason, so the test
  // bodies may use the session without checking the optional.
  void SetUp() override {
    testing::useOffscreenVideo();
    video.setCursorShape(platform::cursorHidden);
    try {
      session.emplace(video, testing::testFonts(), WindowOptions{});
    } catch (const WindowError& error) {
      GTEST_SKIP() << error.what();
    }
    session->takeEvents();  // the window's own events (shown, exposed)
    // Drops whatever is still queued, so the first event a test reads is one it pushed itself.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // Queues a key-down alone, with no key-up and no text. A test that wants the typed character as
  // well pushes it with type().
  static void press(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
  }
  static void type(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short, so the text stays terminated even
    // when it is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  static void push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  }
  // The next code; a test that waits for a key that never comes fails instead of hanging.
  int next() {
    if (!session->waitForKey(2000)) {
      ADD_FAILURE() << "no key came";
      return -1;
    }
    return session->readKey();
  }
  // Gives -1 when the wait ends without a ProgramExit, which no expected status equals.
  int statusOfNextRead() {
    try {
      (void)session->waitForKey(2000);
    } catch (const platform::ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }

  // Declared before the session, which presents this screen, so it is destroyed after it.
  platform::VideoState video;
  std::optional<WindowSession> session;
};

// The arrow arrives as two codes, 0 and then 72. The unknown key gives none, so its text is kept
// and é becomes 82h, its place in code page 437.
TEST_F(Window, KeyPressesAndTypedTextFillTheKeyboardQueue) {
  press(SDLK_UP);
  press(SDLK_UNKNOWN);  // a key of a national layout, with its text
  type("\xc3\xa9");     // é
  press(SDLK_RETURN);
  EXPECT_EQ(next(), 0);
  EXPECT_EQ(next(), 72);
  EXPECT_EQ(next(), 0x82);
  EXPECT_EQ(next(), 13);
  EXPECT_FALSE(session->keyPressed());
}

// Alt+X has already given 0 and 45, so the "x" that follows is dropped. Left gives codes too, but
// the Shift press comes between it and "z", so "z" is kept.
TEST_F(Window, TheTextOfAKeyThatGaveACodeIsNotTypedAgain) {
  press(SDLK_x, KMOD_LALT);
  type("x");
  press(SDLK_y);  // a plain letter: its text comes through
  type("y");
  press(SDLK_LEFT);
  press(SDLK_LSHIFT, KMOD_LSHIFT);
  type("z");  // text after another event is typed text
  EXPECT_EQ(next(), 0);
  EXPECT_EQ(next(), 45);
  EXPECT_EQ(next(), 'y');
  EXPECT_EQ(next(), 0);
  EXPECT_EQ(next(), 75);
  EXPECT_EQ(next(), 'z');
  EXPECT_FALSE(session->keyPressed());
}

// press() only queues the event; the keyPressed() call takes it in, so it has to come before the
// check of fullScreen().
TEST_F(Window, AltEnterTogglesFullScreenAndGivesNoKey) {
  EXPECT_FALSE(session->fullScreen());
  press(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(session->keyPressed());
  EXPECT_TRUE(session->fullScreen());
  press(SDLK_RETURN, KMOD_RALT);
  EXPECT_FALSE(session->keyPressed());
  EXPECT_FALSE(session->fullScreen());
}

TEST_F(Window, ClosingTheWindowOrCtrlCEndsTheProgramWithStatus130) {
  push(SDL_QUIT);
  EXPECT_EQ(statusOfNextRead(), 130);
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(statusOfNextRead(), 130);
  press(SDLK_c, KMOD_LCTRL);
  EXPECT_EQ(statusOfNextRead(), 130);
}

// The delay runs with Escape already queued and must not swallow it. Neither waitForKey() nor
// keyPressed() consumes the key, so next() still reads 27.
TEST_F(Window, TimedWaitsEndOnTimeOrAtAKeyWhichStaysUnread) {
  const auto start = host::steadyMilliseconds();
  EXPECT_FALSE(session->waitForKey(30));
  EXPECT_GE(host::steadyMilliseconds() - start, 30u);
  press(SDLK_ESCAPE);
  session->delay(20);
  EXPECT_TRUE(session->waitForKey(5000));
  EXPECT_TRUE(session->keyPressed());
  EXPECT_EQ(next(), 27);
}

// The two cells are opposite corners of the 80x25 screen, in glyphs that testFont does not leave
// blank. A separate renderer draws the same state as the reference for the session's pixels.
TEST_F(Window, PresentingShowsTheScreenAndChangesNothingButTheDirtyFlag) {
  video.putCell(1, 1, 'B', 0x1E);
  video.putCell(80, 25, 'A', 0x4F);
  const platform::VideoState before = video;
  session->flush();
  EXPECT_FALSE(video.dirty);
  EXPECT_TRUE(sameScreen(before, video));
  FrameRenderer fresh(testing::testFonts());
  fresh.render(video, true, true);
  const auto shown = session->renderer().pixels();
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), fresh.pixels().begin(), fresh.pixels().end()));
  const Viewport v = session->viewport();
  EXPECT_EQ(v.width * 3, v.height * 4) << "4:3";
}

}  // namespace
}  // namespace bravik::window
