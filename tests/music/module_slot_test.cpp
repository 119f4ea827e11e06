/*
 * Takes a slot through loading, playing and releasing, with files held in memory. loadModule
 * either fills the data, size and work area and sets loaded to 1, or leaves the slot empty when
 * the file is missing or unplayable, so the game can go on without music. A failed read ends the
 * program through ProgramExit instead. The player is started on the slot's data and work area, so
 * a song change goes in the order stop, release, load, start.
 */
#include "music/module_slot.h"

#include <gtest/gtest.h>

#include <string>

#include "music/module_builder.h"
#include "music/player.h"
#include "music/recording_chip.h"
#include "music/work_area.h"
#include "platform/exit.h"
#include "scripted/memory_files.h"

namespace bravik::music {
namespace {

using namespace testing;

std::vector<std::uint8_t> aModule() {
  ModuleDescription m;
  m.instruments[0] = Instrument::numbered(0x10);
  m.tracks = {{0, {note(C, 4, 1), skip(63)}}};
  return buildModule(m);
}

ModuleSlot slotFor(const char* name) {
  ModuleSlot slot;
  slot.fileName = name;
  return slot;
}

TEST(ModuleSlot, LoadsTheWholeFileAndAWorkArea) {
  scripted::MemoryFiles files;
  files.files["dizzy2.amd"] = aModule();
  ModuleSlot slot = slotFor("dizzy2.amd");
  loadModule(slot, files);
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.size, files.files["dizzy2.amd"].size());
  EXPECT_EQ(slot.moduleData, files.files["dizzy2.amd"]);
  EXPECT_NE(slot.workArea, nullptr);

  releaseModule(slot);
  EXPECT_EQ(slot.loaded, 0);
  EXPECT_EQ(slot.size, 0);
  EXPECT_TRUE(slot.moduleData.empty());
  EXPECT_EQ(slot.workArea, nullptr);
  releaseModule(slot);  // a second release frees nothing
  EXPECT_EQ(slot.loaded, 0);
}

TEST(ModuleSlot, ModulesLargerThanTheOldHeapLoad) {
  // Up to the largest size the 16-bit format can address.
  for (std::size_t size : {std::size_t{5000}, std::size_t{65535}}) {
    scripted::MemoryFiles files;
    auto bytes = aModule();
    // Zero bytes after the last record are ignored, so the padded file stays playable.
    bytes.resize(size, 0);
    files.files["big.amd"] = bytes;
    ModuleSlot slot = slotFor("big.amd");
    loadModule(slot, files);
    EXPECT_EQ(slot.loaded, 1) << size;
    EXPECT_EQ(slot.size, size);
  }
}

TEST(ModuleSlot, AMissingOrUnplayableFileLeavesTheSlotEmpty) {
  scripted::MemoryFiles files;
  auto truncated = aModule();
  // 400h bytes end inside the header, which is 430h long.
  truncated.resize(0x500 - 0x100);
  files.files["short.amd"] = truncated;
  files.files["empty.amd"] = {};
  auto huge = aModule();
  huge.resize(65536, 0);
  files.files["huge.amd"] = huge;
  for (const char* name : {"missing.amd", "short.amd", "empty.amd", "huge.amd"}) {
    ModuleSlot slot = slotFor(name);
    loadModule(slot, files);
    EXPECT_EQ(slot.loaded, 0) << name;
    EXPECT_EQ(slot.workArea, nullptr) << name;
    // Releasing a slot that holds nothing must leave it as it is.
    releaseModule(slot);
    EXPECT_EQ(slot.loaded, 0) << name;
  }
}

TEST(ModuleSlot, AReadErrorAfterTheOpenStopsTheProgram) {
  scripted::MemoryFiles files;
  files.files["dizzy2.amd"] = aModule();
  // The file is found and opened; only the read fails, which is not treated like a missing file.
  files.fail(scripted::FileStep::read, platform::dosError::readPastEnd);
  ModuleSlot slot = slotFor("dizzy2.amd");
  try {
    loadModule(slot, files);
    FAIL() << "no run-time error";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.status, 100);
    EXPECT_EQ(e.report, "Runtime error 100: reading dizzy2.amd");
  }
}

TEST(ModuleSlot, EndMusicStopsAndReleasesOnlyWithMusicOn) {
  scripted::MemoryFiles files;
  files.files["tuvlo.amd"] = aModule();
  // Only the value 1 counts as on: 2 leaves player, slot and chip alone, just as 0 does.
  for (const std::uint8_t musicOn : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    RecordingChip chip;
    Player player(chip, chip);
    ModuleSlot slot = slotFor("tuvlo.amd");
    loadModule(slot, files);
    player.startPlayer(slot.moduleData, *slot.workArea);
    // Drops the writes of startPlayer, so that what is recorded afterwards comes from endMusic.
    chip.clear();
    endMusic(musicOn, player, slot);
    EXPECT_EQ(player.playing(), musicOn != 1) << int{musicOn};
    EXPECT_EQ(slot.loaded, musicOn == 1 ? 0 : 1) << int{musicOn};
    EXPECT_EQ(chip.writes.empty(), musicOn != 1) << "nothing is touched unless music is on";
    // The slot is declared after the player and so destroyed first; the player is stopped before
    // that.
    player.stopPlayer();
  }
}

TEST(ModuleSlot, TheSongChangeSequenceWorksAfterAFailedLoad) {
  scripted::MemoryFiles files;
  files.files["nosober.amd"] = aModule();
  RecordingChip chip;
  Player player(chip, chip);
  ModuleSlot slot = slotFor("dizzy2.amd");  // missing: the game goes on silent
  loadModule(slot, files);
  EXPECT_EQ(slot.loaded, 0);
  player.stopPlayer();
  releaseModule(slot);
  slot.fileName = "nosober.amd";
  loadModule(slot, files);
  ASSERT_EQ(slot.loaded, 1);
  player.startPlayer(slot.moduleData, *slot.workArea);
  chip.clear();
  chip.runTicks(6);
  // The default pattern names track 0 in all nine channels, and the first row falls on tick 6 with
  // 16 writes for each note.
  EXPECT_EQ(chip.writes.size(), 9u * 16u) << "the in-game song plays on all nine channels";
}

}  // namespace
}  // namespace bravik::music
