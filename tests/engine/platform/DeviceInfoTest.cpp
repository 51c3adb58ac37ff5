/*
 * Checks how raw system facts become a readable device description. laptopFacts() gives a full set
 * of file contents and numbers; tests blank or replace some of them and pass the result to
 * DeviceInfo::fromFacts, so parsing and fallbacks don't depend on the machine. The identifier
 * tests look for a stable hash that differs by application and machine and doesn't contain the
 * machine id. The last test reads the real system.
 */
#include "engine/platform/DeviceInfo.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/AppIdentity.h"

namespace engine {
namespace {

constexpr const char* kMachineId = "4c4c4544004e4a1080335ac04f4e3132";

// The texts keep line ends and tabs as the system files have them, so trimming is tested too.
DeviceFacts laptopFacts() {
  DeviceFacts f;
  f.dmiProductName = "ThinkPad X1 Carbon Gen 9\n";
  f.hostname = "kitchen";
  f.kernelName = "Linux";
  f.kernelRelease = "6.1.0-18-amd64";
  f.machine = "x86_64";
  f.osRelease = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n";
  f.cpuInfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: 11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz\n"
      "cpu MHz\t\t: 1197.353\n\nprocessor\t: 1\nmodel name\t: 11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz\n";
  f.memInfo = "MemTotal:       16318572 kB\nMemFree:         1234 kB\n";
  f.cpuMaxFreqKhz = "4700000\n";
  f.machineId = std::string(kMachineId) + "\n";
  f.onlineCpus = 8;
  // One byte could never yield 15936 MB, so the first test also shows that memInfo is preferred to
  // this value.
  f.physicalBytes = 1;
  return f;
}

TEST(DeviceInfoTest, DescribesTheDeviceFromItsFacts) {
  const DeviceInfo info = DeviceInfo::fromFacts(laptopFacts(), AppIdentity::kIdentifier);
  EXPECT_EQ(info.model, "ThinkPad X1 Carbon Gen 9");
  EXPECT_EQ(info.osDescription, "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64");
  EXPECT_EQ(info.memoryMb, 15936);  // 16318572 kB / 1024
  EXPECT_EQ(info.coreCount, 8);
  EXPECT_EQ(info.cpuFrequencyMhz, 4700);  // the maximum, not the momentary 1197 MHz
  EXPECT_EQ(info.cpuType, "11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz");
}

TEST(DeviceInfoTest, FallsBackWhenFactsAreMissing) {
  DeviceFacts f = laptopFacts();
  // This firmware placeholder counts as no name, so the model falls back to the host name.
  f.dmiProductName = "To Be Filled By O.E.M.";
  f.osRelease.clear();
  f.memInfo.clear();
  // 2^31 bytes is 2048 MB; the ull suffix keeps the product from overflowing int.
  f.physicalBytes = 2048ull * 1024 * 1024;
  f.cpuMaxFreqKhz.clear();
  f.onlineCpus = 0;
  const DeviceInfo info = DeviceInfo::fromFacts(f, AppIdentity::kIdentifier);
  EXPECT_EQ(info.model, "kitchen");
  EXPECT_EQ(info.osDescription, "Linux 6.1.0-18-amd64 x86_64");
  EXPECT_EQ(info.memoryMb, 2048);
  EXPECT_EQ(info.coreCount, 2);  // two "processor" lines
  EXPECT_EQ(info.cpuFrequencyMhz, 1197);
}

TEST(DeviceInfoTest, ArmCpuInfoWithoutModelName) {
  DeviceFacts f = laptopFacts();
  // The capitalised Processor line names the CPU, while the lowercase one is a core index. With no
  // maximum and no MHz line the frequency is 0.
  f.cpuInfo = "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nHardware\t: BCM2835\n";
  f.cpuMaxFreqKhz.clear();
  EXPECT_EQ(DeviceInfo::fromFacts(f, "x").cpuType, "ARMv7 Processor rev 4 (v7l)");
  EXPECT_EQ(DeviceInfo::fromFacts(f, "x").cpuFrequencyMhz, 0);
  // No line names the CPU now, so the kernel's machine name takes its place.
  f.cpuInfo = "processor\t: 0\nBogoMIPS\t: 48.00\n";
  EXPECT_EQ(DeviceInfo::fromFacts(f, "x").cpuType, "x86_64");
}

TEST(DeviceInfoTest, OsReleaseQuoting) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Quotes are removed and escaped ones restored. The fifth text has keys that merely contain
  // PRETTY_NAME; a match must cover the whole key, so the result is empty.
  const Case cases[] = {
      {"PRETTY_NAME=\"Fedora Linux 39\"", "Fedora Linux 39"},
      {"PRETTY_NAME='Arch Linux'", "Arch Linux"},
      {"PRETTY_NAME=Alpine", "Alpine"},
      {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
      {"XPRETTY_NAME=\"no\"\nPRETTY_NAMES=no", ""},
      {"  PRETTY_NAME=\"indented\"  ", "indented"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceInfo::osReleaseValue(c.text, "PRETTY_NAME"), c.expected) << c.text;
}

TEST(DeviceInfoTest, UniqueIdentifierIsStableHashedAndPerApplication) {
  const DeviceInfo a = DeviceInfo::fromFacts(laptopFacts(), AppIdentity::kIdentifier);
  const DeviceInfo again = DeviceInfo::fromFacts(laptopFacts(), AppIdentity::kIdentifier);
  EXPECT_EQ(a.uniqueIdentifier, again.uniqueIdentifier);
  ASSERT_EQ(a.uniqueIdentifier.size(), 64u);
  EXPECT_EQ(a.uniqueIdentifier.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(a.uniqueIdentifier.find(kMachineId), std::string::npos);
  // Neither half of the machine id leaks either.
  EXPECT_EQ(a.uniqueIdentifier.find(std::string(kMachineId).substr(0, 16)), std::string::npos);
  EXPECT_EQ(a.uniqueIdentifier.find(std::string(kMachineId).substr(16)), std::string::npos);

  EXPECT_NE(DeviceInfo::fromFacts(laptopFacts(), "com.other.game").uniqueIdentifier, a.uniqueIdentifier);
  DeviceFacts otherMachine = laptopFacts();
  otherMachine.machineId = "0123456789abcdef0123456789abcdef";
  EXPECT_NE(DeviceInfo::fromFacts(otherMachine, AppIdentity::kIdentifier).uniqueIdentifier, a.uniqueIdentifier);
}

TEST(DeviceInfoTest, UniqueIdentifierWithoutMachineId) {
  DeviceFacts f = laptopFacts();
  // Not 32 hex digits, so the host name is used instead, with one warning that must not repeat the
  // rejected text.
  f.machineId = "not-a-machine-id";
  LogCapture log;
  const std::string fromHost = DeviceInfo::fromFacts(f, "app").uniqueIdentifier;
  EXPECT_EQ(fromHost.size(), 64u);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("machine-id"));
  EXPECT_FALSE(log.contains("not-a-machine-id"));

  // With neither source there is nothing to tell machines apart, so the identifier is empty and an
  // error is logged.
  f.hostname.clear();
  log.clear();
  EXPECT_EQ(DeviceInfo::fromFacts(f, "app").uniqueIdentifier, "");
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST(DeviceInfoTest, CurrentMachineIsDescribed) {
  const DeviceInfo& info = DeviceInfo::current();
  EXPECT_FALSE(info.osDescription.empty());
  EXPECT_GT(info.memoryMb, 0);
  EXPECT_GE(info.coreCount, 1);
  EXPECT_FALSE(info.cpuType.empty());
  EXPECT_EQ(&info, &DeviceInfo::current());
  const std::string machineId = readSmallFile("/etc/machine-id");
  // The file may be absent or short, and then there is no id to search for.
  if (machineId.size() >= 32) {
    EXPECT_EQ(info.uniqueIdentifier.find(machineId.substr(0, 32)), std::string::npos);
  }
}

}  // namespace
}  // namespace engine
