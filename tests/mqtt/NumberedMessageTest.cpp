/*
 * Checks NumberedMessage::json against a table of inputs. An object gains "seq" as its last
 * member, and blanks around it or inside an empty one are dropped. An array or empty input comes
 * back unchanged. Every output that starts with a brace must also parse and read back the same
 * seq.
 */
#include "mqtt/NumberedMessage.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(NumberedMessage, TheSeqJoinsTheObjectAsItsLastMember)
{
    struct Case
    {
        const char *name;
        QByteArray given;
        qint64 seq;
        QByteArray json;
    };
    const Case cases[] = {
        {"an alarm event",
         R"({"time":"2026-12-13T14:05:10+01:00","source":"V01","value":81.2,"limit":80})", 17,
         R"({"time":"2026-12-13T14:05:10+01:00","source":"V01","value":81.2,"limit":80,"seq":17})"},
        {"an object with no member", "{}", 1, R"({"seq":1})"},
        {"blanks in an empty object", "{ }", 2, R"({"seq":2})"},
        {"blanks around it", " {\"a\":1}\n", 3, R"({"a":1,"seq":3})"},
        {"a string holding a brace", R"({"a":"}"})", 4, R"({"a":"}","seq":4})"},
        {"an array is left as it is", "[1,2]", 5, "[1,2]"},
        {"nothing is left as it is", "", 6, ""},
    };
    for (const Case &c : cases) {
        // Every case shares one set of expectations, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        const QByteArray json = NumberedMessage::json(c.given, c.seq);
        EXPECT_EQ(json, c.json);
        // Only object outputs are parsed, since "[1,2]" and the empty case have no seq to read
        // back.
        if (json.startsWith('{')) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(json, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
            EXPECT_EQ(document.object().value(QStringLiteral("seq")).toInteger(), c.seq);
        }
    }
}

} // namespace
