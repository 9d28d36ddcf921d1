// The URL, the call record and the client id: bytes in, values out.

#include "line/MqttClientId.h"
#include "line/MqttRecord.h"
#include "line/MqttUrl.h"

#include <gtest/gtest.h>

#include <set>

using line::ParseMqttUrl;

TEST(MqttUrl, SchemesPortsUsersAndPrefixes) {
    auto url = ParseMqttUrl("  mqtt://broker.home  ");
    ASSERT_TRUE(url);
    EXPECT_FALSE(url->tls);
    EXPECT_EQ(url->host, "broker.home");
    EXPECT_EQ(url->port, 1883);
    EXPECT_EQ(url->prefix, "tintorel");
    EXPECT_FALSE(url->user);
    EXPECT_EQ(url->Shown(), "broker.home:1883");

    url = ParseMqttUrl("MQTTS://bureau:p%40ss%3Aw%2Fd@[fd00::1]:8884/maison/salon/");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->tls);
    EXPECT_EQ(*url->user, "bureau");
    EXPECT_EQ(*url->password, "p@ss:w/d");
    EXPECT_EQ(url->host, "fd00::1");
    EXPECT_EQ(url->port, 8884);
    EXPECT_EQ(url->prefix, "maison/salon");
    EXPECT_EQ(url->Shown(), "bureau@[fd00::1]:8884");

    // An "@" in the password needs no encoding; a user without a password is one.
    url = ParseMqttUrl("mqtts://a%20b:x@y@10.0.0.2/");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url->user, "a b");
    EXPECT_EQ(*url->password, "x@y");
    EXPECT_EQ(url->port, 8883);
    EXPECT_EQ(url->prefix, "tintorel");
    url = ParseMqttUrl("mqtt://solo@host");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url->user, "solo");
    EXPECT_FALSE(url->password);

    for (const char* bad :
         {"", "broker.home", "http://broker", "mqtt://", "mqtt://host:0", "mqtt://host:65536",
          "mqtt://host:x", "mqtt://ho st", "mqtt://host/a/+/b", "mqtt://host/#", "mqtt://host/$SYS",
          "mqtt://u:p%4@host", "mqtt://u:p%00@host", "mqtt://host/a\tb", "mqtt://[::1/x",
          "mqtt://user:pw@"}) {
        EXPECT_FALSE(ParseMqttUrl(bad)) << bad;
    }
}

TEST(MqttUrl, ThePasswordIsLeftOutOfWhatIsShown) {
    EXPECT_EQ(line::WithoutPassword("mqtt://bureau:s3cret@host:99/p"), "mqtt://bureau@host:99/p");
    EXPECT_EQ(line::WithoutPassword("mqtt://bureau:s3@cret@ho st"), "mqtt://bureau@ho st");
    EXPECT_EQ(line::WithoutPassword("mqtt://host/a:b@c"), "mqtt://host/a:b@c");
    EXPECT_EQ(line::WithoutPassword("nonsense:pw@x"), "nonsense:pw@x");
}

TEST(MqttRecord, ARecordGoesOutAndComesBack) {
    line::IncomingCall call;
    call.calling = "0791234567";
    call.called = "0219876543";
    call.source = line::Source::Capi;
    const line::CallRecord record = line::RecordOfCall(call, "tintorel-a-1", "Fran\xe7ois", "");
    EXPECT_EQ(record.name, "Fran\xc3\xa7ois");
    EXPECT_EQ(record.line, "capi");
    EXPECT_EQ(record.id.size(), 36u);
    EXPECT_NE(line::RecordOfCall(call, "tintorel-a-1", "", "").id, record.id);

    const auto back = line::ReadCallRecord(line::CallRecordJson(record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, record.id);
    EXPECT_EQ(back->time, record.time);
    EXPECT_EQ(back->name, record.name);
    const auto received = line::CallOfRecord(*back);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->calling, "0791234567");
    EXPECT_EQ(received->name, "Fran\xe7ois");
    EXPECT_EQ(received->origin, "tintorel-a-1");
    EXPECT_EQ(received->source, line::Source::Mqtt);

    // Numbers are cleaned like those of the other lines; unknown fields are passed over.
    const auto other = line::ReadCallRecord(
        R"({"calling": "07;9\u007f1", "called": "", "extra": {"x": [1, 2]}, "event_type": "ring"})");
    EXPECT_FALSE(other); // DEL is a control character
    const auto cleaned = line::ReadCallRecord(R"({"calling": "07;91", "called": "", "n": 1})");
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(line::CallOfRecord(*cleaned)->calling, "0791");

    EXPECT_FALSE(line::ReadCallRecord(std::string(4097, ' ')));
    EXPECT_TRUE(
        line::ReadCallRecord(R"({"calling": "1", "called": "2"})" + std::string(4060, ' ')));
    EXPECT_FALSE(line::ReadCallRecord(R"({"calling": "1", "called": "2", "time": null})"));
    EXPECT_FALSE(line::ReadCallRecord("{\"calling\": \"1\", \"called\": \"2\xff\"}"));
}

TEST(MqttClientId, StableForOneFolderAndDifferentForTwo) {
    const std::string a = line::MakeMqttClientId("Bureau-PC.home.example", "/home/anne/data");
    EXPECT_EQ(a, line::MakeMqttClientId("Bureau-PC.home.example", "/home/anne/data/"));
    EXPECT_EQ(a.substr(0, 18), "tintorel-bureau-pc");
    EXPECT_EQ(a.size(), 27u);
    EXPECT_NE(a, line::MakeMqttClientId("Bureau-PC", "/home/anne/other"));
    EXPECT_NE(a, line::MakeMqttClientId("salon", "/home/anne/data"));
    const std::string odd = line::MakeMqttClientId("caf\xc3\xa9 +#/", "/x");
    EXPECT_EQ(odd.substr(0, 19), "tintorel-caf______-");
    EXPECT_TRUE(line::MakeMqttClientId("", "/x").starts_with("tintorel-desktop-"));
    for (const char c : odd + a)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') << c;
}
