/*
 * Checks how a pressed key selects a serial port and how each byte sent then reaches the console
 * and, when a port is in use, the serial line. A channel has to be set up or opened before
 * sendChar is called on it. The fakes record the calls and bytes they receive and can be given a
 * modem status, a driver answer or a write error.
 */
#include "screen/output_channel.h"

#include <gtest/gtest.h>

#include "platform/exit.h"
#include "screen/fakes.h"

namespace bravik::screen {
namespace {

TEST(OutputChannel, AnsiDriverInstalledOnlyForFFh) {
  for (int al = 0; al < 256; ++al) {
    fakes::FixedPrograms programs(static_cast<std::uint8_t>(al));
    EXPECT_EQ(ansiDriverInstalled(programs), al == 0xff) << al;
  }
}

TEST(OutputChannel, PortNumberComesFromTheKeyAsADigit) {
  EXPECT_EQ(portNumberFromKey('1'), 1);
  EXPECT_EQ(portNumberFromKey('3'), 3);
  EXPECT_EQ(portNumberFromKey('9'), 9);
  // The characters '/' and ':' sit directly beside '0' and '9' in ASCII, so they catch a range
  // check that is off by one.
  for (int key : {0, int{'0'}, int{'A'}, int{' '}, int{'/'}, int{':'}, 13, 27, 72, 80, 0xb3, 0xff})
    EXPECT_EQ(portNumberFromKey(static_cast<std::uint8_t>(key)), 0) << key;
}

TEST(OutputChannel, KeyThreeMirrorsEveryByteToPortIndexTwo) {
  OutputChannel channel;
  fakes::RecordingOutput console;
  fakes::RecordingSerial serial;
  setUpChannel(channel, console, serial, '3');
  EXPECT_FALSE(channel.localOnly);  // unchanged from the start
  // Port numbers start at 1 and indexes at 0, so key '3' gives index 2. The status request has to
  // come before the init.
  EXPECT_EQ(channel.portIndex, 2);
  EXPECT_EQ(serial.calls, (std::vector<std::string>{"status 2", "init 2"}));
  sendChar(channel, 'A');
  sendChar(channel, 0x1b);
  EXPECT_EQ(serial.sent, (std::vector<std::uint8_t>{'A', 0x1b}));
  EXPECT_EQ(serial.lastPort, 2);
  EXPECT_EQ(console.bytes, (std::vector<std::uint8_t>{'A', 0x1b}));
}

TEST(OutputChannel, KeyZeroOrNonDigitIsConsoleOnly) {
  for (std::uint8_t key : {std::uint8_t{0}, std::uint8_t{'0'}, std::uint8_t{'x'}}) {
    OutputChannel channel;
    fakes::RecordingOutput console;
    fakes::RecordingSerial serial;
    setUpChannel(channel, console, serial, key);
    EXPECT_TRUE(channel.localOnly);
    sendChar(channel, 'Q');
    // No serial call is made at all, not even the status request that a real port gets.
    EXPECT_TRUE(serial.calls.empty());
    EXPECT_TRUE(serial.sent.empty());
    EXPECT_EQ(console.bytes, std::vector<std::uint8_t>{'Q'});
  }
}

TEST(OutputChannel, OpenResultNeedsAModemSignalAndAFossilAnswer) {
  struct Row {
    std::uint16_t modem;
    std::uint16_t answer;
    bool result;
  };
  // Either 0x10 or 0x80 is enough as a modem signal, while the low four bits do not count. The
  // last row has the signals but an answer one below 0x1954, so it fails.
  for (const Row& row : {Row{0x0010, 0x1954, true}, Row{0x0080, 0x1954, true}, Row{0x000f, 0x1954, false},
                         Row{0x00f0, 0x1953, false}}) {
    OutputChannel channel;
    fakes::RecordingOutput console;
    fakes::RecordingSerial serial;
    serial.modemStatus = row.modem;
    serial.answer = row.answer;
    EXPECT_EQ(openChannel(channel, console, serial, 1, false), row.result);
    // The index is set from port number 1 even when opening returns false.
    EXPECT_EQ(channel.portIndex, 0);
  }
}

TEST(OutputChannel, FailedConsoleWriteIsARuntimeError) {
  OutputChannel channel;
  fakes::RecordingOutput console;
  fakes::RecordingSerial serial;
  setUpChannel(channel, console, serial, 0);
  // Set after the set-up, so the error belongs to the write made by sendChar.
  console.failWith = 29;
  try {
    sendChar(channel, 'A');
    FAIL() << "no error";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 29);
    EXPECT_NE(exit.report.find("Runtime error 29"), std::string::npos);
  }
}

TEST(OutputChannel, SendingBeforeOpeningIsARuntimeError) {
  OutputChannel channel;
  EXPECT_THROW(sendChar(channel, 'A'), platform::ProgramExit);
}

}  // namespace
}  // namespace bravik::screen
