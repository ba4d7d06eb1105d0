// The status channel: message texts and codes, the 480-byte cut, the clean buffer, cancelling.
#include "reportserver/delivery/status_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::delivery {
namespace {

// Stands in for the host at the far end of the channel: it keeps the messages in arrival order and
// returns a preset answer to each.
class Recorder : public StatusReceiver {
 public:
  int OnStatus(std::string_view message) override {
    messages.emplace_back(message);
    // The message is already stored here, so size() is its 1-based position. It is at least 1,
    // which is why an answer_on of 0 never matches.
    return answer_on == messages.size() ? kAnswerCancel : answer;
  }
  std::vector<std::string> messages;
  int answer = 0;
  std::size_t answer_on = 0;  // answer 1 to this message (1-based); 0 never
};

TEST(StatusChannel, EveryMessageHasItsCodeAndText) {
  Recorder r;
  StatusChannel ch("Shop", &r);
  ch.SendProgress("Creating Top Pages", 3, 40);
  // Without counts the message still carries both number fields, as 0;0.
  ch.SendProgress("Zipping files");
  ch.SendUploadFile("Uploading file: toc.htm");
  ch.SendFtpTrace("> PASS ********");
  ch.SendUploadStart();
  ch.SendUploadEnd();
  ch.SendEmailDone("OK");
  ch.SendReportCount(40);
  ch.SendReportNumber(4);
  ch.SendAllDone();
  ch.SendErrorText("Error: Could not upload to FTP Site ");
  ch.SendSuccessText("Report Copied to Folder /srv/out");
  ch.SendDeliveryDone();
  // Sending 1202 directly does not set the cancel flag checked at the end; the flag follows the
  // receiver's answer, which stays 0 here.
  ch.SendCancelled();
  ch.SendSiteMessage("/srv/orvanta/sites/shop/html/toppages.htm");
  ch.SendScreenDone();
  const std::vector<std::string> expected = {
      "1174;Shop;Creating Top Pages;3;40",
      "1174;Shop;Zipping files;0;0",
      "1179;Shop;Uploading file: toc.htm",
      "1180;Shop;> PASS ********",
      "1181;Shop",
      "1182;Shop",
      "1188;Shop;OK",
      "1194;Shop;40",
      "1195;Shop;4",
      "1197;Shop",
      "1199;Shop;Error: Could not upload to FTP Site ",
      "1199;Shop;Report Copied to Folder /srv/out",
      "1200;Shop",
      "1202;Shop",
      "1205;Shop;/srv/orvanta/sites/shop/html/toppages.htm",
      "1224;Shop",
  };
  EXPECT_EQ(r.messages, expected);
  EXPECT_FALSE(ch.cancel_requested());
}

TEST(StatusChannel, LongTextIsCutAndTheBufferHoldsOnlyTheCurrentMessage) {
  Recorder r;
  StatusChannel ch("Shop", &r);
  ch.SendStatus(std::string(600, 'x'), status_code::kResult);
  ASSERT_EQ(r.messages.size(), 1u);
  // The 480-byte limit applies to the text after the code and its semicolon, so the whole message
  // is 485 bytes long.
  EXPECT_EQ(r.messages[0], "1199;" + std::string(480, 'x'));
  // This message takes 9 bytes, so without clearing, x's from the previous one would remain
  // further along the buffer.
  ch.SendAllDone();
  EXPECT_EQ(ch.message(), "1197;Shop");
  // Nothing of the longer message is left after the zero byte.
  for (std::size_t i = ch.message().size(); i < kStatusBufferBytes; ++i) {
    ASSERT_EQ(ch.buffer()[i], '\0') << "stale byte at " << i;
  }
  // A cut never splits a UTF-8 sequence: 479 ASCII bytes, then a two-byte letter.
  ch.SendStatus(std::string(479, 'a') + "\xc3\xa9" + "tail", status_code::kResult);
  // The letter would fill bytes 480 and 481. Cutting at 480 would keep only its first half, so the
  // cut moves back to 479.
  EXPECT_EQ(r.messages.back(), "1199;" + std::string(479, 'a'));
}

TEST(StatusChannel, AnswerOneCancelsAndSends1202) {
  const struct {
    int answer;
    bool cancels;
  } cases[] = {{0, false}, {2, false}, {-1, false}, {1, true}};
  for (const auto& c : cases) {
    // A new recorder and channel for each case, so that neither messages nor a cancel carry over.
    Recorder r;
    r.answer = c.answer;
    StatusChannel ch("Shop", &r);
    // The recorder answers 1 to the resulting 1202 as well, yet exactly two messages are expected:
    // a cancel is announced once.
    ch.SendProgress("Creating Summary Statistics", 1, 2);
    EXPECT_EQ(ch.cancel_requested(), c.cancels) << c.answer;
    if (c.cancels) {
      EXPECT_EQ(r.messages, (std::vector<std::string>{"1174;Shop;Creating Summary Statistics;1;2",
                                                      "1202;Shop"}));
    } else {
      EXPECT_EQ(r.messages.size(), 1u);
    }
  }
}

TEST(StatusChannel, WithoutReceiverNothingIsSentAndNothingCancels) {
  StatusChannel ch("Shop", nullptr);
  ch.SendProgress("Creating Top Pages", 1, 3);
  EXPECT_FALSE(ch.cancel_requested());
  EXPECT_FALSE(ch.has_receiver());
  // The message is still composed in the buffer when there is nobody to receive it.
  EXPECT_EQ(ch.message(), "1174;Shop;Creating Top Pages;1;3");
}

TEST(StatusChannel, LinesForPeople) {
  // The counts are the last two fields, so semicolons inside the text survive, and 0;0 shows no
  // count. Carriage returns are dropped, and an empty line means there is nothing to show a
  // person.
  const struct {
    std::string message, line;
  } cases[] = {
      {"1174;Shop;Creating Top Pages;3;40", "Creating Top Pages (3 of 40)"},
      {"1174;Shop;Zipping files;0;0", "Zipping files"},
      {"1174;Shop;a;b;c;1;2", "a;b;c (1 of 2)"},
      {"1199;Shop;Uploaded via FTP to \r/pub\r at \rftp.example.com",
       "Uploaded via FTP to /pub at ftp.example.com"},
      {"1197;Shop", "All reports written"},
      {"1202;Shop", "Cancelled"},
      {"1180;Shop;> USER anonymous", ""},
      {"1195;Shop;4", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeStatus(c.message), c.line) << c.message;
}

}  // namespace
}  // namespace orv::delivery
