// The lookups of a run, the row filters and the value callbacks of the extractors.
#include "engine/ExpEngine.h"

#include <algorithm>

// Loads TABLEENTRIES ids and descriptions into m_tableEntries, the lookup behind TableEntryText
// and GetTableEntryText. If it has not run, those calls write each code raw.
void ExpEngine::LoadTableEntries()
{
    BeginTable("Table Entries LUT", "", 0);
    ODBCTable* entries = AddTable("TABLEENTRIES", "C", true, "");
    ODBCField* key = AddOutputField(entries, "TABLEENTRIESID", nullptr, nullptr, true, 0);
    ODBCField* value = AddOutputField(entries, "DESCRIPTION", nullptr, nullptr, true, 0);
    OpenTableToReadOnce();
    FillLookup(m_tableEntries, key, value);
    EndTable();
}

// Loads country ids and short descriptions. An unmatched code makes CountryText and GetCountryText
// return an empty string, not the code.
void ExpEngine::LoadCountryCodes()
{
    BeginTable("Country Codes LUT", "", 0);
    ODBCTable* countries = AddTable("COUNTRYCODES", "C", true, "");
    ODBCField* key = AddOutputField(countries, "COUNTRYCODESID", nullptr, nullptr, true, 0);
    ODBCField* value = AddOutputField(countries, "SHORTDESCRIPTION", nullptr, nullptr, true, 0);
    OpenTableToReadOnce();
    FillLookup(m_countryCodes, key, value);
    EndTable();
}

// Runs the student filter on its own and keeps only the student ids in m_includedStudents, which
// IsIncludedStudent checks for every written row.
void ExpEngine::LoadIncludedStudents()
{
    BeginTable("Included Students LUT", "", 0);
    ODBCTable* enrolments = nullptr;
    ODBCTable* students = AddStudentTables(enrolments);
    StudentFilter(students, enrolments);
    OpenTableToReadOnce();
    FillLookup(m_includedStudents, m_tableFields[StudentIdField], nullptr);
    EndTable();
}

// Clears lookup, turns every record of the open query into a key/value pair (an empty value when
// valueField is null), sorts by key and appends in that order. Search relies on that order, and
// duplicate keys are kept.
void ExpEngine::FillLookup(XVector<StringPair>& lookup, DataAccessField* keyField, DataAccessField* valueField)
{
    DeleteStringPairs(&lookup);
    // Sorted once at the end: inserting each pair in its place would move the whole vector per record.
    // The stable sort keeps equal keys in the order the database gave them.
    std::vector<StringPair*> pairs;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        pairs.push_back(new StringPair(GetFieldText(keyField), valueField ? GetFieldText(valueField) : XString()));
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const StringPair* a, const StringPair* b) { return CompareByKey(a, b) < 0; });
    for (StringPair* pair : pairs)
        lookup.Append(pair);
}

const StringPair* ExpEngine::FindKey(const XVector<StringPair>& lookup, const XString& key)
{
    // m_searchKey is one shared member probe, so each FindKey or IsIncludedStudent call overwrites
    // the key of the previous one.
    m_searchKey.m_key = key;
    return lookup.Search(&m_searchKey);
}

bool ExpEngine::IsIncludedStudent()
{
    // Read straight into the search key: one binary search and no allocation per record.
    GetFieldText(m_tableFields[StudentIdField], m_searchKey.m_key);
    return m_includedStudents.Search(&m_searchKey) != nullptr;
}

// Adds each non-empty session of the current row to m_calendarRefs once. It always returns true,
// so it never rejects a row.
bool ExpEngine::CollectCalendarRef()
{
    const XString session = SlotText(CalendarSessionField);
    if (!session.IsEmpty() && FindKey(m_calendarRefs, session) == nullptr)
        m_calendarRefs.Add(new StringPair(session, XString()));
    return true;
}

// Example: code "17" with an entry "Mother" gives "Mother"; a code with no entry comes back as
// "17".
XString ExpEngine::TableEntryText(DataAccessField* field)
{
    XString code;
    GetFieldText(field, code);
    const StringPair* entry = FindKey(m_tableEntries, code);
    return entry ? entry->m_value : code;
}

XString ExpEngine::CountryText(DataAccessField* field)
{
    const StringPair* country = FindKey(m_countryCodes, GetFieldText(field));
    return country ? country->m_value : XString();
}

XString ExpEngine::SlotText(int slot)
{
    XString text;
    if (m_tableFields[slot])
        GetFieldText(m_tableFields[slot], text);
    return text;
}

void ExpEngine::GetTableEntryText(XString& value)
{
    GetFieldText(CurrentField(), value);
    if (const StringPair* entry = FindKey(m_tableEntries, value))
        value = entry->m_value;
}

void ExpEngine::GetCountryText(XString& value)
{
    GetFieldText(CurrentField(), value);
    const StringPair* country = FindKey(m_countryCodes, value);
    value = country ? country->m_value : XString();
}

// "1" gives M and "2" gives F. Anything else, blank included, gives an empty value.
void ExpEngine::GetGenderLetter(XString& value)
{
    GetString(value);
    if (value == "1")
        value = "M";
    else if (value == "2")
        value = "F";
    else
        value = "";
}

// Example: city " Springfield", state "IL " and a country id matching "USA" give "Springfield IL,
// USA". An empty city with state "IL" gives "IL, USA", and city and state both empty give "USA".
void ExpEngine::GetBirthplace(XString& value)
{
    GetString(value);
    value.Trim();
    XString state = SlotText(BirthStateField);
    state.Trim();
    XString country = m_tableFields[BirthCountryField] ? CountryText(m_tableFields[BirthCountryField]) : XString();
    country.Trim();
    if (!state.IsEmpty())
    {
        if (!value.IsEmpty())
            value += " ";
        value += state;
    }
    if (!country.IsEmpty())
    {
        if (!value.IsEmpty())
            value += ", ";
        value += country;
    }
}

void ExpEngine::GetCarInfo(XString& value)
{
    GetString(value);
    value += " ";
    value += SlotText(CarMakeField);
    value += " ";
    value += SlotText(CarModelField);
}

void ExpEngine::GetInsuranceNote(XString& value)
{
    // Each group: the primary value with its label; the second appended with ", ", labelled only when
    // nothing precedes it.
    value = "";
    // Example: primary provider empty, second provider "B", then primary policy empty, second
    // policy "Q". The first group makes "Provider: B" and the second appends ", Q" unlabelled,
    // giving "Provider: B, Q".
    const auto group = [&](int primarySlot, int secondSlot, const char* label) {
        const XString primary = SlotText(primarySlot);
        if (!primary.IsEmpty())
            value = JoinWithSeparator(value, XString(label) + primary, "; ");
        const XString second = SlotText(secondSlot);
        if (!second.IsEmpty())
            value = value.IsEmpty() ? XString(label) + second : value + ", " + second;
    };
    group(PrimaryProviderField, SecondProviderField, "Provider: ");
    group(PrimaryPolicyField, SecondPolicyField, "Policy: ");
    group(PrimaryContactField, SecondContactField, "Contact: ");
}

void ExpEngine::GetTreatCode(XString& value)
{
    value = GetBool(nullptr) ? "TREATYES" : "TREATNO";
}

void ExpEngine::GetTreatNote(XString& value)
{
    // A null slot and a false flag both give the refusal sentence; the date is read only when
    // permission is granted.
    ODBCField* permission = m_tableFields[TreatPermissionField];
    if (permission && GetFieldBool(permission))
    {
        GetDate(value);
        value = "Permission is granted to treat this person. Authorized " + value + ".";
    }
    else
        value = "Not allowed to treat this person.";
}

void ExpEngine::GetMedHistKey(XString& value)
{
    GetString(value);
    // The history, immunization and visit files all write MedHistKey, so the prefixes keep equal
    // ids apart: 42 becomes "MH-42", "IM-42" or "VST-42".
    value.Insert("MH-", 0);
}

void ExpEngine::GetImmunKey(XString& value)
{
    GetString(value);
    value.Insert("IM-", 0);
}

void ExpEngine::GetVisitKey(XString& value)
{
    GetString(value);
    value.Insert("VST-", 0);
}

// Example: amount "5 mg", frequency "daily" and comment "with food" give "Amount: 5 mg Frequency:
// daily with food". With neither slot set, the comment is written alone.
void ExpEngine::GetMedicationNote(XString& value)
{
    XString note;
    const XString amount = SlotText(MedicationAmountField);
    if (!amount.IsEmpty())
        note += "Amount: " + amount + " ";
    const XString frequency = SlotText(MedicationFrequencyField);
    if (!frequency.IsEmpty())
        note += "Frequency: " + frequency + " ";
    GetStringOneLine(value);
    value.Insert(note, 0);
}

void ExpEngine::GetPercentText(XString& value)
{
    GetString(value);
    value += "%";
}

void ExpEngine::GetOneIfOne(XString& value)
{
    // A missing current field counts as not 1, so this gives "0" and GetZeroIfOne gives "1".
    value = CurrentField() && GetFieldInt(CurrentField()) == 1 ? "1" : "0";
}

void ExpEngine::GetZeroIfOne(XString& value)
{
    value = CurrentField() && GetFieldInt(CurrentField()) == 1 ? "0" : "1";
}

void ExpEngine::GetZeroAsNo(XString& value)
{
    GetString(value);
    value = value == "0" ? "No" : "Yes";
}

// The fixed-word callbacks ignore the field they are attached to; that field only gives the column
// a place.
void ExpEngine::GetAlertText(XString& value)
{
    value = "alert";
}

void ExpEngine::GetImmunText(XString& value)
{
    value = "immun";
}

void ExpEngine::GetTreatText(XString& value)
{
    value = "treat";
}

void ExpEngine::GetContactText(XString& value)
{
    value = "Contact";
}

void ExpEngine::GetDayText(XString& value)
{
    value = "DAY";
}
