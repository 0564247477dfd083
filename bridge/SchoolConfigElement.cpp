/*
 * Maps each SchoolSetting to its element and attribute names and uses them to read and write
 * SchoolConfig.xml. ReadEntries loads every element line with its first attribute. ForEachValue
 * keeps the lines whose element and attribute names both match a setting. The Read functions pick
 * one value from those lines, or, for ReadSchoolConfig, build a name-sorted list.
 * WriteSchoolConfig writes such a list back one element per line, and each read opens the file
 * anew, so nothing is cached between calls.
 */
#include "bridge/SchoolConfigElement.h"

#include "foundation/XException.h"
#include "foundation/XXmlFile.h"

#include <functional>
#include <vector>

namespace
{
const char* const fileName = "SchoolConfig.xml";
const char* const rootName = "SchoolConfig";

struct SettingNames
{
    const char* name;
    const char* valueName;
};

// In SchoolSetting order, which is also the byte order of the names.
const SettingNames settingNames[SchoolSettingCount] = {
    {"GlobalFolder", "GlobalFolderValue"},
    {"LastBridgeLogLevel", "LastBridgeLogLevelValue"},
    {"LastBridgeVersion", "LastBridgeVersionValue"},
    {"LastDSN", "LastDSNValue"},
    {"LastDistrict", "LastDistrictValue"},
    {"LastMasterFile", "LastMasterFileValue"},
    {"LastMasterFolder", "LastMasterFolderValue"},
    {"LastSchoolNumber", "LastSchoolNumberValue"},
    {"LastSchoolYear", "LastSchoolYearValue"},
    {"LastSecurityFile", "LastSecurityFileValue"},
    {"Ormel", "OrmelValue"},
    {"OverlapInDays", "OverlapValue"},
    {"UpdateDate", "UpdateDateValue"},
    {"UpdateDateTime", "UpdateDateTimeValue"},
};

// The enum's ordinal is the index, so GlobalFolder reads entry 0 and UpdateDateTime entry 13;
// setting must be one of the fourteen values.
const SettingNames& namesOf(SchoolSetting setting)
{
    return settingNames[static_cast<int>(setting)];
}

struct FileEntry
{
    XString name;
    XString valueName;
    XString value;
};

// Every element line of the file with its first attribute, in file order. A file that cannot be opened
// or read counts as holding nothing, like a missing one.
std::vector<FileEntry> ReadEntries(const XFileSpec& folder)
{
    std::vector<FileEntry> entries;
    try
    {
        XXmlFile xml;
        if (!xml.OpenRead(SchoolConfigSpec(folder), rootName))
            return entries;
        XString tag;
        while (xml.ReadTag(tag))
        {
            FileEntry entry;
            // A line without an attribute is skipped, and NextLine below passes over any further
            // attributes.
            if (xml.ReadAttribute(entry.valueName, entry.value))
            {
                entry.name = tag;
                entries.push_back(std::move(entry));
            }
            xml.NextLine();
        }
    }
    catch (const XException&)
    {
        // A file that fails halfway gives nothing, not the lines read before the failure.
        entries.clear();
    }
    return entries;
}

// Calls visit with each value of the settings that the file holds under their own attribute name, in file
// order; only is the one setting sought, or null for all of them.
void ForEachValue(const XFileSpec& folder, const std::function<void(SchoolSetting, const XString&)>& visit,
                  const SchoolSetting* only = nullptr)
{
    for (const FileEntry& entry : ReadEntries(folder))
    {
        for (int i = 0; i < SchoolSettingCount; ++i)
        {
            const auto setting = static_cast<SchoolSetting>(i);
            // Both names must match: an UpdateDate element whose attribute has another name is
            // ignored. The table's names are all distinct, so each entry matches at most one
            // setting.
            if ((!only || *only == setting) && entry.name == settingNames[i].name &&
                entry.valueName == settingNames[i].valueName)
                visit(setting, entry.value);
        }
    }
}

// The values of one setting, in file order.
std::vector<XString> ValuesOf(const XFileSpec& folder, SchoolSetting setting)
{
    std::vector<XString> values;
    ForEachValue(
        folder, [&](SchoolSetting, const XString& value) { values.push_back(value); }, &setting);
    return values;
}
} // namespace

SchoolConfigElement::SchoolConfigElement(const XString& name, const XString& valueName, const XString& value)
    : m_name(name), m_valueName(valueName), m_value(value)
{
}

int SchoolConfigElement::Compare(const SchoolConfigElement* a, const SchoolConfigElement* b)
{
    // Only names count, so two elements of one setting compare equal whatever their values; this
    // is how SetSchoolConfigElement finds the one to replace.
    return a->m_name.Compare(b->m_name);
}

const char* SchoolSettingName(SchoolSetting setting)
{
    return namesOf(setting).name;
}

const char* SchoolSettingValueName(SchoolSetting setting)
{
    return namesOf(setting).valueName;
}

std::unique_ptr<SchoolConfigElement> MakeSchoolConfigElement(SchoolSetting setting, const XString& value)
{
    return std::make_unique<SchoolConfigElement>(namesOf(setting).name, namesOf(setting).valueName, value);
}

void SetSchoolConfigElement(SchoolConfigList& list, std::unique_ptr<SchoolConfigElement> element)
{
    // Removing and freeing the old element first keeps at most one element per name.
    if (SchoolConfigElement* old = list.Search(element.get()))
    {
        list.Remove(old);
        delete old;
    }
    list.Add(element.release());
}

void DeleteSchoolConfigElements(SchoolConfigList* list)
{
    if (list)
        list->DeleteAll();
}

XFileSpec SchoolConfigSpec(const XFileSpec& folder)
{
    XFileSpec spec = folder;
    spec.MakeFolder();
    spec.SetName(fileName);
    return spec;
}

XDate ReadUpdateDate(const XFileSpec& folder)
{
    const std::vector<XString> values = ValuesOf(folder, SchoolSetting::UpdateDate);
    // With duplicate lines the last one wins: of two UpdateDate lines, the later one sets the
    // date.
    return values.empty() ? XDate() : XDate(SchoolConfigDatePattern, values.back().CStr());
}

XDateTime ReadUpdateDateTime(const XFileSpec& folder)
{
    XDateTime dateTime;
    const std::vector<XString> values = ValuesOf(folder, SchoolSetting::UpdateDateTime);
    if (!values.empty())
        dateTime.Parse(SchoolConfigDateTimePattern, values.back().CStr());
    return dateTime;
}

XString ReadOverlapInDays(const XFileSpec& folder)
{
    const std::vector<XString> values = ValuesOf(folder, SchoolSetting::OverlapInDays);
    // Unlike the other readers, this one takes the first OverlapInDays line.
    return values.empty() ? XString() : values.front();
}

XFileSpec ReadGlobalFolder(const XFileSpec& folder)
{
    XFileSpec globalFolder;
    const std::vector<XString> values = ValuesOf(folder, SchoolSetting::GlobalFolder);
    // With no GlobalFolder line the result stays the empty XFileSpec.
    if (!values.empty())
        globalFolder.SetPath(values.back());
    return globalFolder;
}

void ReadSchoolConfig(SchoolConfigList& list, const XFileSpec& folder)
{
    DeleteSchoolConfigElements(&list);
    ForEachValue(folder, [&](SchoolSetting setting, const XString& value)
                 { SetSchoolConfigElement(list, MakeSchoolConfigElement(setting, value)); });
}

void WriteSchoolConfig(const SchoolConfigList& list, const XFileSpec& folder)
{
    XXmlFile xml;
    xml.OpenWrite(SchoolConfigSpec(folder), rootName);
    // A list built by ReadSchoolConfig or SetSchoolConfigElement is sorted by name, so the lines
    // come out in settingNames order, GlobalFolder first and UpdateDateTime last.
    for (const SchoolConfigElement* element : list)
    {
        xml.StartTag(element->GetName());
        xml.WriteAttribute(element->GetValueName(), element->GetValue());
        xml.EndStartTag(true);
    }
    xml.CloseWrite(rootName);
}
