/*
 * Checks the picture command at two levels: the drawing itself, on a simulated PC whose video
 * state can be read back, and the command line, through the PNG file and the messages it leaves.
 * The drawing test goes through the full list of pictures, and the refusal test expects that same
 * list in the error text, so a new picture is covered by both without an edit here. The PNG test
 * takes one picture of each text mode and reads the image size straight from the file's header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/test_machine.h"
#include "screen/pictures/pictures.h"
#include "tools/commands/commands.h"
#include "tools/commands/picture_view.h"

namespace {

TEST(PictureCommand, ShowsEachPictureInItsModeWithTheCursorHidden) {
  for (const screen::NamedPicture& named : screen::AllPictures()) {
    platform::TestMachine t;
    tools::ShowPictureAsTheMagazineDoes(named.name, *named.picture);
    // The section menu alone uses 28 rows of 14-line characters; the others use the usual 25 rows
    // of 16.
    const bool tall = named.name == "SectionMenuPicture";
    EXPECT_EQ(t.pc.vga.rows, tall ? 28 : 25) << named.name;
    EXPECT_EQ(t.pc.vga.char_height, tall ? 14 : 16) << named.name;
    EXPECT_FALSE(t.pc.vga.CursorEnabled()) << named.name;
    EXPECT_EQ(t.pc.vga.StartAddress(), 0) << named.name;
    // At 80 columns of two bytes, 28 rows take 4480 bytes, so comparing 16000 also covers cells
    // below the visible screen.
    EXPECT_EQ(std::memcmp(t.pc.vga.memory.data(), named.picture->Cells(), 16000), 0) << named.name;
  }
}

// `storage` is filled before any pointer is taken and does not grow afterwards, so the argv
// entries stay valid through the call.
int RunPicture(std::initializer_list<const char*> args) {
  std::vector<std::string> storage(args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  return tools::RunPictureCommand(static_cast<int>(argv.size()), argv.data());
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // The cast to unsigned matters where char is signed, as D0h would otherwise fill the upper bits
  // with ones. Bytes 00 00 02 D0 give 2 * 256 + 208 = 720.
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

TEST(PictureCommand, WritesTheScreenAsPng) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "molvane2_picture_command_test.png";
  for (const char* name : {"MainMenuPicture", "SectionMenuPicture"}) {
    std::filesystem::remove(png);
    ASSERT_EQ(RunPicture({"picture", name, png.c_str()}), 0) << name;
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG's width and height are at offsets 16 and 20, so a longer file than 24 bytes makes both
    // reads below valid.
    ASSERT_GT(bytes.size(), 24u) << name;
    EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
    EXPECT_EQ(BigEndian(bytes, 16), 720u) << name;
    // The section menu's 28 rows of 14 lines make only 392, yet its image has the full 400 lines
    // of the screen.
    EXPECT_EQ(BigEndian(bytes, 20), 400u) << name;
  }
  std::filesystem::remove(png);
}

TEST(PictureCommand, RefusesUnknownNamesAndWrongArguments) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "molvane2_picture_command_unknown.png";
  std::filesystem::remove(png);
  testing::internal::CaptureStderr();
  // Names are matched with their case, so this spelling is unknown: code 2, no file, and every
  // valid name listed on stderr.
  EXPECT_EQ(RunPicture({"picture", "mainmenupicture", png.c_str()}), 2);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(png));
  for (const screen::NamedPicture& named : screen::AllPictures()) {
    EXPECT_NE(message.find(std::string(named.name)), std::string::npos) << named.name << " not listed";
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunPicture({"picture", "MainMenuPicture"}), 2);
  testing::internal::GetCapturedStderr();
}

}  // namespace
