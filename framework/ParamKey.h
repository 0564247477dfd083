/*
 * Named QString constants for command, group, parameter and identity keys and for parameter type
 * names. Each is an inline variable, so every file that includes this header shares one object
 * rather than keeping its own copy. QStringLiteral builds the text when the program is compiled,
 * so no allocation happens at run time. The texts must match exactly what arrives in the parameter
 * values; renaming a constant is harmless, but changing its text changes what is matched.
 */
#pragma once

#include <QString>

// Named keys of parameters, groups and commands; every comparison with a key uses these texts.
namespace ParamKey
{
// Commands.
inline const QString help = QStringLiteral("help");
inline const QString params = QStringLiteral("params");
inline const QString defaults = QStringLiteral("defaults");
inline const QString test = QStringLiteral("test");
inline const QString run = QStringLiteral("run");
inline const QString version = QStringLiteral("version");

// Groups.
inline const QString global = QStringLiteral("global");
inline const QString connection = QStringLiteral("connection");
inline const QString school = QStringLiteral("school");

// Parameters.
inline const QString command = QStringLiteral("command");
inline const QString apppath = QStringLiteral("apppath");
inline const QString all = QStringLiteral("all");
inline const QString att = QStringLiteral("att");
inline const QString demo = QStringLiteral("demo");
inline const QString group = QStringLiteral("group");
inline const QString paramkey = QStringLiteral("paramkey");
inline const QString path = QStringLiteral("path");
inline const QString logpath = QStringLiteral("logpath");
inline const QString log = QStringLiteral("log");
inline const QString validate = QStringLiteral("validate");
inline const QString inactivedate = QStringLiteral("inactivedate");
inline const QString year = QStringLiteral("year");
inline const QString teacher = QStringLiteral("teacher");
inline const QString district = QStringLiteral("district");
// The only parameter key here with an upper-case letter: with QString's default case-sensitive
// comparison, "logschema" would not match it.
inline const QString logSchema = QStringLiteral("logSchema");

// Identity values published in the parameter values.
inline const QString appTitle = QStringLiteral("appTitle_");
// Every identity key ends in an underscore, so none of them equals any command, group or parameter
// key above.
inline const QString appType = QStringLiteral("appType_");
inline const QString appShortName = QStringLiteral("appShortName_");
inline const QString appVersion = QStringLiteral("appVersion_");
inline const QString appFrameworkVersion = QStringLiteral("appFrameworkVersion_");
inline const QString appAlias = QStringLiteral("appAlias_");
inline const QString appUserGuideFileName = QStringLiteral("appUserGuideFileName_");
inline const QString appCopyright = QStringLiteral("appCopyright_");
inline const QString appFinishedFile = QStringLiteral("appFinishedFile_");
inline const QString appBuildDate = QStringLiteral("appBuildDate_");
} // namespace ParamKey

// Parameter types (case-sensitive).
namespace ParamType
{
// Named switchType because switch is a C++ keyword; its text is still plain "switch".
inline const QString switchType = QStringLiteral("switch");
inline const QString password = QStringLiteral("password");
inline const QString folder = QStringLiteral("folder");
inline const QString file = QStringLiteral("file");
inline const QString flag = QStringLiteral("flag");
inline const QString label = QStringLiteral("label");
inline const QString header = QStringLiteral("header");
inline const QString hidden = QStringLiteral("hidden");
inline const QString list = QStringLiteral("list");
inline const QString bridgelist = QStringLiteral("bridgelist");
// The text uses an underscore while the constant uses camel case; values read from parameters are
// compared with the text.
inline const QString districtList = QStringLiteral("district_list");
inline const QString schoolList = QStringLiteral("school_list");
inline const QString yearList = QStringLiteral("year_list");
inline const QString number = QStringLiteral("number");
inline const QString date = QStringLiteral("date");
} // namespace ParamType
