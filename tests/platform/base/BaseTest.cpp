/*
 * Tests the small helpers that the rest of the program builds on: identifiers, text checks,
 * formatting, traces, file replacement, record sets and the event loop. Most tests run a table of
 * inputs through related functions and check that their answers fit together, such as a repaired
 * text being valid and a valid one staying as it is. The last two are about lifetime and order:
 * who keeps a shared block alive, and when scheduled jobs run.
 */
#include "base/EventLoop.h"
#include "base/Files.h"
#include "base/Guid.h"
#include "base/Md5.h"
#include "base/RecordSet.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "support/TempFolder.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <filesystem>

TEST(Guids, AreReadInAnyFormButAreUidsOnlyInTheCanonicalOne)
{
    const std::string canonical = "{8568AEE8-B84B-42AA-8B98-57ECDB2DA133}";
    // Lower-case digits or missing braces still give the same GUID, but such a text is not a UID,
    // so UIDs can be compared as plain text.
    for (const std::string text :
         {canonical.c_str(), "{8568AEE8-B84B-42aa-8B98-57ECDB2DA133}", "8568AEE8-B84B-42AA-8B98-57ECDB2DA133"})
    {
        tag_vxGUID guid;
        ASSERT_EQ(vxIIDFromString(text, guid), vxS_OK) << text;
        EXPECT_EQ(vxStringFromGUID2(guid), canonical);
        EXPECT_EQ(vxIsUid(text), text == canonical) << text;
    }

    // Empty, without digits, without the closing brace, with a G for a digit, and with a plus for
    // a dash.
    for (const char* text : {"", "{}", "{8568AEE8-B84B-42AA-8B98-57ECDB2DA133", "8568AEE8-B84B-42AA-8B98-57ECDB2DA13G",
                             "8568AEE8+B84B-42AA-8B98-57ECDB2DA133"})
        EXPECT_TRUE(vxFailed(vxGUIDFromString(text))) << text;
}

TEST(Texts, AreToldApartByWhatCanCarryThem)
{
    // NUL, U+FFFE and U+FFFF are good UTF-8 that XML cannot carry. Refused as UTF-8 are overlong
    // forms of the slash, an encoded surrogate, a value above U+10FFFF and characters cut short.
    // In the longer texts the odd byte comes right after 8 or 16 plain ones, at the start of a
    // word, or further on, after the scan by words has stopped.
    const struct
    {
        std::string_view text;
        bool utf8, xml;
    } cases[] = {{"tab\t line\r\n é € \xF0\x9F\x98\x80", true, true},
                 {std::string_view("a\0b", 3), true, false},
                 {"\xEF\xBF\xBF", true, false},
                 {"\xC0\xAF", false, false},
                 {"\xE0\x80\xAF", false, false},
                 {"\xED\xA0\x80", false, false},
                 {"\xF4\x90\x80\x80", false, false},
                 {"\xE2\x82", false, false},
                 // Printable ASCII is read eight bytes at a time, up to the word where another byte comes.
                 {"sixteen printabl\x01e", true, false},
                 {"eight by\x1Ftes and more", true, false},
                 {"eight by\x7F and then \xEF\xBF\xBE", true, false},
                 {"printable, then tab\t, é and \xC3", false, false},
                 {"printable, then tab\t, é and DEL\x7F", true, true}};
    for (const auto& [text, utf8, xml] : cases)
    {
        EXPECT_EQ(vxIsUtf8(text), utf8) << text;
        EXPECT_EQ(vxIsXmlText(text), xml) << text;
        EXPECT_TRUE(vxIsUtf8(vxRepairUtf8(text)));
        // Repair changes a text exactly when it was not valid.
        EXPECT_EQ(vxRepairUtf8(text) == text, utf8);
    }
}

TEST(Traces, AreOneLineWhateverTheirArguments)
{
    testing::internal::CaptureStderr();
    // The line break inside the argument is written as an escape, so it cannot fake a second trace
    // line, and its %s is not taken for a placeholder. The last %s has no argument left and stays
    // as it is.
    ZEL_TRACE(0, "%s [%u] %d 100%% %s\n", std::string("a\n[ZEL 0] %s"), vxE_FAIL, -1);
    ZEL_TRACE(1, "off");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ZEL 0] a\\n[ZEL 0] %s [2147500037] -1 100% %s\n");
}

TEST(Formats, PutEachArgumentInItsPlaceAndKeepTheRestAsItStands)
{
    EXPECT_EQ(vxFormat("no object with the UID '%s'", "{A}"), "no object with the UID '{A}'");
    EXPECT_EQ(vxFormat("%s=%d, %u, %x", "n", -7, vxE_FAIL, 255u), "n=-7, 2147500037, ff");
    EXPECT_EQ(vxFormat("100%% of %s%s", "a", std::string(40, 'b')), "100% of a" + std::string(40, 'b'));
    // A placeholder without an argument and a lone percent sign at the end are both kept.
    EXPECT_EQ(vxFormat("%s and %s, then %", "one"), "one and %s, then %");
    EXPECT_EQ(vxFormat(""), "");
}

TEST(Files, AreReplacedWholeOrLeftAlone)
{
    const TempFolder folder;
    vxFileReplace(folder / "file", "old");
    vxFileReplace(folder / "file", "abc");
    std::string signature;
    ASSERT_TRUE(vx_md5_file_sig_create(folder / "file", signature));
    EXPECT_TRUE(vx_md5_file_sig_compare(signature, "900150983CD24FB0D6963F7D28E17F72"));

    // A folder with content cannot be replaced by a file, so this fails. Only the file and that
    // folder may remain: a third entry would be a temporary file left behind.
    folder.write("taken/content", "");
    EXPECT_THROW(vxFileReplace(folder / "taken", "new"), std::system_error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(Files, HaveNoPlainNameThatLeavesItsFolder)
{
    EXPECT_TRUE(vxIsPlainFileName("demo-2.old"));
    // The last name needs its length given, or it would end at the NUL and pass as a plain "a".
    const std::string_view names[] = {"", "..", "../demo", "/etc", "a/b", {"a\0b", 3}};
    for (const auto name : names)
        EXPECT_FALSE(vxIsPlainFileName(name)) << name;
}

TEST(RecordSets, MadeInOneBlockLastWhileAnyOfThemIsHeld)
{
    const std::string longText(100, 'x');
    CkrsetSP kept, list = krobj_newlist();
    {
        // Room for two members, but four are added: the others must work just as well from outside
        // the block.
        const auto record = krobj_newrecord(2);
        krobj_appendtext(*record, "a", "first");
        krobj_appendtext(*record, "b", longText);
        krobj_appendtext(*record, "c", "beyond its room");
        record->append("d", krobj_newrecord(0));
        krobj_appendtext(*record->get("d"), "e", "in a block of its own");
        // This one text is all that is held of the record once the list is let go.
        kept = record->get("b");
        list->append({}, record);

        const auto plain = krobj_new();
        krobj_appendtext(*plain, "a", "first");
        EXPECT_EQ(krobj_gettext(*plain, "a"), "first");

        // Texts made in the block before they are appended, in another order, one let go of, more than it has room for.
        const auto form = krobj_newrecord(0);
        // Made first but appended last, so the order of members must not depend on the order in
        // the block.
        const CkrsetSP second = krobj_newtextin(*form, "second");
        krobj_newtextin(*form, "let go");
        for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7"})
            form->append(name, krobj_newtextin(*form, longText + name));
        form->append("second", second);
        list->append({}, form);
    }
    const krset& form = *list->members().back().value;
    ASSERT_EQ(form.members().size(), 9u);
    for (const auto& [name, text] : form.members())
        EXPECT_EQ(text->name(), name == "second" ? name : longText + name);
    const krset& record = *list->members().front().value;
    for (const auto& [name, text] : {std::pair{"a", "first"}, {"b", longText.c_str()}, {"c", "beyond its room"}})
        EXPECT_EQ(krobj_gettext(record, name), text) << name;
    EXPECT_EQ(krobj_gettext(*record.get("d"), "e"), "in a block of its own");
    // The copy has all four members, including the two beyond the record's room.
    EXPECT_EQ(krobj_rcopy(record)->members().size(), 4u);

    // With the list gone, only kept holds on to the block; its text must still be readable.
    list = nullptr;
    EXPECT_EQ(kept->name(), longText);
}

TEST(EventLoop, RunsJobsInOrderAndOutlivesOneThatThrows)
{
    CEventLoop loop;
    std::string order;
    // Scheduled first, but with a delay of 1, so it runs after the jobs without delay.
    T_event_sched_e(&loop, 1, [&] { order += "d"; });
    T_event_sched_e(&loop, 0, [&] {
        order += "a";
        // Scheduled while the first job runs, so it queues up behind b, which was already waiting.
        T_event_sched_e(&loop, 0, [&] { order += "c"; });
        // A thrown pointer is not caught by a handler for std::exception references, and the loop
        // has to go on all the same.
        throw new std::runtime_error("thrown as a pointer");
    });
    T_event_sched_e(&loop, 0, [&] { order += "b"; });
    loop.context().run();
    EXPECT_EQ(order, "abcd");
}
