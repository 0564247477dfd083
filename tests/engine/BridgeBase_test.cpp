/*
 * Checks the bridge's parameter registry: the order of switch and value keys, the records in each
 * page group, lookup by key and by encoded alias, and the identity values set at construction. It
 * also covers password masking in logged arguments, the usage text and the district-list call.
 * Each test builds its own BridgeBase, so no state carries from one to the next.
 */
#include "engine/BridgeBase.h"

#include "framework/ParamKey.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(BridgeBase, registersTheSwitchesAndOptionsInOrder)
{
    BridgeBase bridge;
    // Switches take no value. The value keys include the page-decoration records named header and
    // label, and year appears twice in them.
    EXPECT_EQ(bridge.switchKeys().join(u' '), QStringLiteral("all att demo help"));
    EXPECT_EQ(bridge.valueKeys().join(u' '),
              QStringLiteral(
                  "group paramkey path logpath log validate inactivedate year teacher dsnheader dsnlabel dsn "
                  "user pwdencode pwd schoolheader schoollabel school year statusheader statuslabel "
                  "activecodes gradelevelsheader gradelevelslabel gradelevels"));
}

TEST(BridgeBase, pagesAndTheirRecords)
{
    BridgeBase bridge;
    const auto keysOf = [&](const QString& group)
    {
        QStringList keys;
        for (const auto& record : *bridge.groupParams(group))
            keys << record->key();
        return keys.join(u' ');
    };
    // Group contents are listed in registration order, decoration records included.
    EXPECT_EQ(keysOf(ParamKey::connection), QStringLiteral("dsnheader dsnlabel dsn user pwdencode"));
    EXPECT_EQ(keysOf(ParamKey::school),
              QStringLiteral("schoolheader schoollabel school year statusheader "
                             "statuslabel activecodes gradelevelsheader gradelevelslabel "
                             "gradelevels"));
    EXPECT_EQ(bridge.groupParams(ParamKey::global)->size(), 13u);
    // An unknown group yields null, not an empty list.
    EXPECT_EQ(bridge.groupParams(QStringLiteral("nothing")), nullptr);

    // findParam on year returns the record in the school group, not the earlier global one.
    const AppParam* year = bridge.findParam(ParamKey::year);
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->group(), ParamKey::school);
    // The prerequisites of year are an empty key followed by the school key.
    EXPECT_EQ(year->prerequisiteKeys(), (QStringList{QString(), ParamKey::school}));
    EXPECT_EQ(bridge.findParam(QStringLiteral("pwdencode"))->help(),
              QStringLiteral("Password  corresponding to ODBC DSN"));
    // Plain lookup knows only pwdencode. The encoded lookup maps the short pwd to that record.
    EXPECT_EQ(bridge.findParam(QStringLiteral("pwd")), nullptr);
    EXPECT_EQ(bridge.findParamEncoded(QStringLiteral("pwd"))->key(), QStringLiteral("pwdencode"));
}

TEST(BridgeBase, publishesItsIdentityBeforeTheCommandLine)
{
    BridgeBase bridge;
    const std::pair<QString, QString> identity[] = {
        {ParamKey::appTitle, QStringLiteral("Veldmoor Data Extractor for Education Edge")},
        {ParamKey::appType, QStringLiteral("Data Extractor")},
        {ParamKey::appShortName, QStringLiteral("Education Edge")},
        {ParamKey::appVersion, QStringLiteral("3.2.2.0")},
        {ParamKey::appFrameworkVersion, QStringLiteral("1.0.0.2")},
        {ParamKey::appAlias, QStringLiteral("tarvex_de")},
        {ParamKey::appUserGuideFileName, QStringLiteral("SMSGuide.pdf")},
        {ParamKey::appCopyright, QStringLiteral("2007-2014")},
        {ParamKey::appFinishedFile, QStringLiteral("finished_bridge.tmp")},
    };
    for (const auto& [key, text] : identity)
        EXPECT_EQ(bridge.values().value(key), text) << key.toStdString();
    // The build stamp is a three-letter month, a space-padded day, a four-digit year, then
    // hh:mm:ss after one space.
    const QRegularExpression stamp(QStringLiteral("^[A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(stamp.match(bridge.values().value(ParamKey::appBuildDate)).hasMatch());
}

TEST(BridgeBase, argumentsForLog_masksEveryPasswordValue)
{
    BridgeBase bridge;
    struct Case
    {
        QStringList arguments;
        QStringList shown;
    };
    // Both --pwd and --pwdencode are masked, whether the value follows '=' or comes as the next
    // argument. Even an empty value after '=' is replaced by the mask.
    const QString m = QStringLiteral("********");
    const Case cases[] = {
        {{"/bin/tarvex_de", "run", "--pwdencode=GkGk", "--dsn=d"},
         {"/bin/tarvex_de", "run", "--pwdencode=" + m, "--dsn=d"}},
        {{"x", "run", "--pwd=a=b"}, {"x", "run", "--pwd=" + m}},
        {{"x", "run", "--pwd", "secret", "--user", "u"}, {"x", "run", "--pwd", m, "--user", "u"}},
        {{"x", "run", "--pwdencode", "-"}, {"x", "run", "--pwdencode", m}},
        {{"x", "run", "--pwd="}, {"x", "run", "--pwd=" + m}},
        // Not a value: the parser takes these as options of their own.
        {{"x", "run", "--pwd", "--demo"}, {"x", "run", "--pwd", "--demo"}},
        {{"x", "--pwd", "run"}, {"x", "--pwd", m}},
        {{"--pwd=x"}, {"--pwd=x"}},
    };
    // The first argument is never masked: a lone "--pwd=x" stays as it is. A following non-option
    // word counts as the value, so "run" after "--pwd" is masked.
    for (const Case& c : cases)
        EXPECT_EQ(bridge.argumentsForLog(c.arguments), c.shown) << c.arguments.join(u' ').toStdString();
}

TEST(BridgeBase, usageListsEveryOptionButPageDecoration)
{
    BridgeBase bridge;
    const QString usage = bridge.usageText(QStringLiteral("tarvex_de"));
    // The usage starts with the program name and the command, then lists one bracketed option per
    // line.
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: \ntarvex_de\n [command]\n  [--all]\n")));
    // No option whose key contains header or label is listed, so page decoration stays out of the
    // usage.
    EXPECT_FALSE(usage.contains(QStringLiteral("header")));
    EXPECT_FALSE(usage.contains(QStringLiteral("label")));
    // Year is listed twice, once for each record that registers it.
    EXPECT_EQ(usage.count(QStringLiteral("[--year=value]")), 2);
    EXPECT_TRUE(usage.endsWith(QStringLiteral("   [--gradelevels=value]\n")));
}

TEST(BridgeBase, hasNoDistrictList)
{
    BridgeBase bridge;
    // The base bridge answers 1 when asked for a district list.
    EXPECT_EQ(bridge.returnDistrictList(QStringLiteral("district")), 1);
}
