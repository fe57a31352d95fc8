#include "report/packet/echomail_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvek {
namespace {

uint16_t U16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A packed message read back field by field, as a tosser reads it.
struct PackedMessage {
  uint16_t type, orig_node, dest_node, orig_net, dest_net, attributes, cost;
  std::string date, to, from, subject, text;
};

std::string ZeroEnded(const std::string& bytes, size_t& at) {
  const size_t end = bytes.find('\0', at);
  EXPECT_NE(end, std::string::npos);
  std::string field = bytes.substr(at, end - at);
  at = end + 1;
  return field;
}

std::vector<PackedMessage> Messages(const std::string& packet) {
  std::vector<PackedMessage> messages;
  size_t at = 58;
  while (at + 2 <= packet.size() && U16(packet, at) == 2) {
    PackedMessage m;
    m.type = U16(packet, at);
    m.orig_node = U16(packet, at + 2);
    m.dest_node = U16(packet, at + 4);
    m.orig_net = U16(packet, at + 6);
    m.dest_net = U16(packet, at + 8);
    m.attributes = U16(packet, at + 10);
    m.cost = U16(packet, at + 12);
    at += 14;
    m.date = ZeroEnded(packet, at);
    m.to = ZeroEnded(packet, at);
    m.from = ZeroEnded(packet, at);
    m.subject = ZeroEnded(packet, at);
    m.text = ZeroEnded(packet, at);
    messages.push_back(m);
  }
  EXPECT_EQ(at + 2, packet.size()) << "the closing zero word ends the packet";
  EXPECT_EQ(U16(packet, at), 0);
  return messages;
}

class EchomailPacketTest : public ::testing::Test {
 protected:
  EchomailPacketTest() {
    post_.area = "STATS";
    post_.from = {2, 5020, 52, 0};
    post_.to = {2, 5020, 1, 0};
    post_.from_name = "TALVEK";
    post_.to_name = "All";
    post_.subject = "File echo traffic";
    post_.origin = "TALVEK file echo statistics";
    post_.password = "SECRET";
  }

  EchomailPost post_;
  const PacketProduct product_{"TALVEK", "1.10", 1, 10};
  // 26 December 2026, 07:05:09, an hour ahead of UTC
  const RunStamp stamp_{{{26, 12, 2026}, 7, 5, 9}, 60, 4242};
};

TEST_F(EchomailPacketTest, HeaderFieldsAtTheirOffsets) {
  const std::string packet = EchomailPacket(post_, product_, stamp_, "line\r\n");
  ASSERT_GE(packet.size(), 58u);
  const struct {
    size_t offset;
    uint16_t value;
    const char* field;
  } fields[] = {
      {0x00, 52, "origNode"},    {0x02, 1, "destNode"},     {0x04, 2026, "year"},
      {0x06, 11, "month 0-11"},  {0x08, 26, "day"},         {0x0A, 7, "hour"},
      {0x0C, 5, "minute"},       {0x0E, 9, "second"},       {0x10, 0, "baud"},
      {0x12, 2, "packet type"},  {0x14, 5020, "origNet"},   {0x16, 5020, "destNet"},
      {0x22, 2, "qOrigZone"},    {0x24, 2, "qDestZone"},    {0x26, 0, "auxNet"},
      {0x28, 0x0100, "CW copy"}, {0x2C, 0x0001, "CapWord"}, {0x2E, 2, "origZone"},
      {0x30, 2, "destZone"},     {0x32, 0, "origPoint"},    {0x34, 0, "destPoint"},
      {0x36, 0, "product data"}, {0x38, 0, "product data"},
  };
  for (const auto& f : fields) EXPECT_EQ(U16(packet, f.offset), f.value) << f.field;
  EXPECT_EQ(static_cast<unsigned char>(packet[0x18]), 0xFE) << "product code, low byte";
  EXPECT_EQ(packet[0x19], 1) << "major revision";
  EXPECT_EQ(packet[0x2A], 0) << "product code, high byte";
  EXPECT_EQ(packet[0x2B], 10) << "minor revision";
  EXPECT_EQ(packet.substr(0x1A, 8), std::string("SECRET\0\0", 8)) << "password";
}

TEST_F(EchomailPacketTest, APointSendsMinusOneAsItsNetAndTheNetBeside) {
  post_.from = {2, 5020, 52, 7};
  post_.to = {2, 5020, 52, 0};
  post_.password = "12345678";
  const std::string packet = EchomailPacket(post_, product_, stamp_, "line\r\n");
  EXPECT_EQ(U16(packet, 0x14), 0xFFFF);
  EXPECT_EQ(U16(packet, 0x26), 5020);
  EXPECT_EQ(U16(packet, 0x32), 7);
  EXPECT_EQ(U16(packet, 0x34), 0);
  EXPECT_EQ(packet.substr(0x1A, 8), "12345678") << "a password of 8 has no zero";
  const std::vector<PackedMessage> messages = Messages(packet);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].orig_net, 5020);
  EXPECT_EQ(messages[0].orig_node, 52);
  EXPECT_NE(messages[0].text.find("\x01MSGID: 2:5020/52.7 "), std::string::npos);
  EXPECT_NE(messages[0].text.find(" * Origin: TALVEK file echo statistics (2:5020/52.7)\r"),
            std::string::npos);
}

TEST_F(EchomailPacketTest, OneMessageOfEchomail) {
  const std::string packet =
      EchomailPacket(post_, product_, stamp_, "First line\r\n\r\nLast \xB3 line\r\n");
  const std::vector<PackedMessage> messages = Messages(packet);
  ASSERT_EQ(messages.size(), 1u);
  const PackedMessage& m = messages[0];
  EXPECT_EQ(m.type, 2);
  EXPECT_EQ(m.orig_node, 52);
  EXPECT_EQ(m.dest_node, 1);
  EXPECT_EQ(m.orig_net, 5020);
  EXPECT_EQ(m.dest_net, 5020);
  EXPECT_EQ(m.attributes, 0);
  EXPECT_EQ(m.cost, 0);
  EXPECT_EQ(m.date, "26 Dec 26  07:05:09");
  EXPECT_EQ(m.to, "All");
  EXPECT_EQ(m.from, "TALVEK");
  EXPECT_EQ(m.subject, "File echo traffic");
  const std::string serial = m.text.substr(m.text.find("MSGID: 2:5020/52 ") + 17, 8);
  EXPECT_EQ(serial.find_first_not_of("0123456789abcdef"), std::string::npos) << serial;
  EXPECT_EQ(m.text,
            "AREA:STATS\r"
            "\x01MSGID: 2:5020/52 " +
                serial +
                "\r"
                "\x01PID: TALVEK 1.10\r"
                "\x01TZUTC: 0100\r"
                "\x01"
                "CHRS: IBMPC 2\r"
                "First line\r\rLast \xB3 line\r"
                "--- TALVEK 1.10\r"
                " * Origin: TALVEK file echo statistics (2:5020/52)\r"
                "SEEN-BY: 5020/52\r"
                "\x01PATH: 5020/52\r");
  EXPECT_EQ(packet.find("SECRET", 58), std::string::npos) << "the password only in the header";
}

TEST_F(EchomailPacketTest, EveryPartIsWholeEchomailWithItsNumber) {
  post_.message_size = 2000;
  std::string report;
  for (int i = 0; i < 150; ++i) report += std::string(39, 'a' + i % 26) + "\r\n";  // 6000 bytes
  const std::vector<PackedMessage> messages =
      Messages(EchomailPacket(post_, product_, stamp_, report));
  ASSERT_EQ(messages.size(), 3u);
  std::vector<std::string> serials;
  std::string joined;
  for (size_t i = 0; i < messages.size(); ++i) {
    const std::string& text = messages[i].text;
    EXPECT_EQ(messages[i].subject, "File echo traffic (" + std::to_string(i + 1) + "/3)");
    EXPECT_EQ(text.rfind("AREA:STATS\r\x01MSGID: 2:5020/52 ", 0), 0u);
    serials.push_back(text.substr(29, 8));
    const size_t body = text.find(
                            "\x01"
                            "CHRS: IBMPC 2\r") +
                        15;
    const size_t tear = text.find("--- TALVEK 1.10\r * Origin: ");
    ASSERT_NE(tear, std::string::npos);
    EXPECT_LE(tear - body, 2000u);
    joined += text.substr(body, tear - body);
  }
  EXPECT_NE(serials[0], serials[1]);
  EXPECT_NE(serials[1], serials[2]);
  std::string expected = report;
  for (size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos;)
    expected.erase(at + 1, 1);
  EXPECT_EQ(joined, expected);
}

TEST_F(EchomailPacketTest, AZeroInTheReportCannotEndItsMessage) {
  const std::vector<PackedMessage> messages = Messages(
      EchomailPacket(post_, product_, stamp_, std::string("AREA\0NAME  1\r\nnext\r\n", 19)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("\rAREA NAME  1\rnext\r--- TALVEK 1.10\r"), std::string::npos);
}

TEST_F(EchomailPacketTest, FieldsAreCutToTheirLengths) {
  post_.to_name = std::string(40, 't');
  post_.from_name = std::string(40, 'f');
  post_.origin = std::string(100, 'o');
  const std::vector<PackedMessage> messages =
      Messages(EchomailPacket(post_, product_, stamp_, "x\r\n"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].to, std::string(35, 't'));
  EXPECT_EQ(messages[0].from, std::string(35, 'f'));
  const std::string origin = " * Origin: " + std::string(79 - 11 - 12, 'o') + " (2:5020/52)\r";
  EXPECT_NE(messages[0].text.find("\r" + origin), std::string::npos);
}

TEST(RunStampTextTest, DatesOffsetsAndSerials) {
  EXPECT_EQ(MessageDate({{{1, 1, 2000}, 0, 0, 0}, 0, 0}), "01 Jan 00  00:00:00");
  EXPECT_EQ(MessageDate({{{31, 5, 1999}, 23, 59, 58}, 0, 0}), "31 May 99  23:59:58");
  EXPECT_EQ(UtcOffsetText(0), "0000");
  EXPECT_EQ(UtcOffsetText(60), "0100");
  EXPECT_EQ(UtcOffsetText(330), "0530");
  EXPECT_EQ(UtcOffsetText(-300), "-0500");
  EXPECT_EQ(UtcOffsetText(-570), "-0930");
  // Two runs of one second differ by their process; one process a second later differs too;
  // the same moment in another zone is the same moment.
  const RunStamp a{{{26, 12, 2026}, 7, 5, 9}, 60, 100};
  RunStamp b = a;
  b.process_id = 101;
  RunStamp c = a;
  c.local.second = 10;
  RunStamp d = a;
  d.local.hour = 6;
  d.utc_offset_minutes = 0;
  EXPECT_NE(FirstMessageSerial(a), FirstMessageSerial(b));
  EXPECT_NE(FirstMessageSerial(a), FirstMessageSerial(c));
  EXPECT_EQ(FirstMessageSerial(a), FirstMessageSerial(d));
}

}  // namespace
}  // namespace talvek
