// The student medical files: conditions, history, immunizations, medications, treatments and notes; the
// permission to treat, hospital, doctor, doctor phones and the two insurance files.
#include "engine/ExpEngine.h"

namespace
{
// The output name of the note column in the notes file and both insurance files.
const char* const quotedNote = "MedConditNote^\"\"";
} // namespace

// Adds students, medical record, the optional detail table and enrolments in that order.
// shortAliases picks S/M/E or stu/med/enr, and required is passed to every AddTable. detail is
// assigned only when detailTable is non-null.
ExpEngine::MedicalTables ExpEngine::AddMedicalTables(const char* detailTable, const char* detailAlias,
                                                     bool shortAliases, bool required)
{
    MedicalTables tables;
    tables.students = AddTable("EA7STUDENTS", shortAliases ? "S" : "stu", required, "");
    tables.medical = AddTable("EA7RECORDMEDICAL", shortAliases ? "M" : "med", required, "");
    if (detailTable)
        tables.detail = AddTable(detailTable, detailAlias, required, "");
    tables.enrolments = AddTable("EA7APPLICATIONSENROLLMENTS", shortAliases ? "E" : "enr", required, "");
    return tables;
}

// Joins the students to the enrolments and to the medical record by EA7RECORDSID. When there is a
// detail table, it also joins the medical record to it by EA7RECORDMEDICALID. The school clause
// goes on the students.
void ExpEngine::AddMedicalConditions(const MedicalTables& tables)
{
    AddSchoolClause(tables.students);
    AddCondition("AND", AddConditionField(tables.students, "EA7RECORDSID"), "=",
                 AddConditionField(tables.enrolments, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(tables.students, "EA7RECORDSID"), "=",
                 AddConditionField(tables.medical, "EA7RECORDSID"), 0);
    if (tables.detail)
        AddCondition("AND", AddConditionField(tables.medical, "EA7RECORDMEDICALID"), "=",
                     AddConditionField(tables.detail, "EA7RECORDMEDICALID"), 0);
}

// Finishes what the caller's BeginTable started: the student filter, the write filtered by
// IsIncludedStudent, and EndTable. Callers must not end the table themselves.
void ExpEngine::WriteMedicalTable(const MedicalTables& tables)
{
    StudentFilter(tables.students, tables.enrolments);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

void ExpEngine::ExtractStudentMedicalConditions()
{
    BeginTable("Student Medical Conditions", "StudentMed.qef", 0);
    const MedicalTables t = AddMedicalTables("EA7RECORDMEDICALCONDITIONS", "C", true, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    // The condition is written as stored: no Table Entries description.
    AddOutputField(t.detail, "CONDITION", Getter(&DataAccessBase::GetString), "MedConditTypeRef", true, 0);
    // CONDITION is read a second time only to carry GetAlertText, which writes the fixed severity
    // "alert".
    AddOutputField(t.detail, "CONDITION", Callback(&ExpEngine::GetAlertText), "MedConditSeverity", true, 0);
    AddOutputField(t.detail, "COMMENTS", Getter(&DataAccessBase::GetStringOneLine), "MedConditNote", true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentMedicalHistory()
{
    BeginTable("Student Medical History", "StudentMedHist.qef", 0);
    const MedicalTables t = AddMedicalTables("EA7RECORDMEDICALHISTORY", "H", true, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedHistStdRef", true, 0);
    AddOutputField(t.detail, "EA7RECORDMEDICALHISTORYID", Callback(&ExpEngine::GetMedHistKey), "MedHistKey", true, 0);
    AddOutputField(t.detail, "DATE", Getter(&DataAccessBase::GetDate), "MedHistDate", true, 0);
    // GetMedicalHistoryType reads CATEGORY through MedicalHistoryTypeField, registered on the next
    // line. The slot only has to be set before the write, not before this field.
    AddOutputField(t.detail, "DESCRIPTION", Callback(&ExpEngine::GetMedicalHistoryType), "MedHistTypeRef", true, 0);
    m_tableFields[MedicalHistoryTypeField] = AddOutputField(t.detail, "CATEGORY", nullptr, nullptr, true, 0);
    AddOutputField(t.detail, "COMMENTS", Getter(&DataAccessBase::GetStringOneLine), "MedHistNote", true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentMedicalImmunizations()
{
    BeginTable("Student Medical Immunizations", "StudentMedImmun.qef", 0);
    const MedicalTables t = AddMedicalTables("EA7RECORDMEDICALIMMUNIZATIONS", "I", true, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedHistStdRef", true, 0);
    AddOutputField(t.detail, "EA7RECORDMEDICALIMMUNIZATIONSID", Callback(&ExpEngine::GetImmunKey), "MedHistKey", true,
                   0);
    AddOutputField(t.detail, "DATE", Getter(&DataAccessBase::GetDate), "MedHistDate", true, 0);
    // IMMUNIZATION gives both the type description and, through GetImmunText, the fixed category
    // "immun".
    AddOutputField(t.detail, "IMMUNIZATION", Callback(&ExpEngine::GetTableEntryText), "MedHistTypeRef", true, 0);
    AddOutputField(t.detail, "IMMUNIZATION", Callback(&ExpEngine::GetImmunText), "MedHistTypeCategory", true, 0);
    AddOutputField(t.detail, "COMMENTS", Getter(&DataAccessBase::GetStringOneLine), "MedHistNote", true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentMedications()
{
    BeginTable("Student Medications", "StudentMedications.qef", 0);
    const MedicalTables t = AddMedicalTables("EA7RECORDMEDICALMEDICATIONS", "D", true, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    // GetMedicationType writes "Medication: " followed by the description. GetMedicationNote puts
    // the two dosage slots set below in front of the comment.
    AddOutputField(t.detail, "MEDICATION", Callback(&ExpEngine::GetMedicationType), "MedConditTypeRef", true, 0);
    AddOutputField(t.detail, "MEDICATION", Callback(&ExpEngine::GetAlertText), "MedConditSeverity", true, 0);
    AddOutputField(t.detail, "COMMENTS", Callback(&ExpEngine::GetMedicationNote), "MedConditNote", true, 0);
    // The dosage columns are registered only as inputs for GetMedicationNote, which finds them
    // through these two slots.
    m_tableFields[MedicationAmountField] = AddOutputField(t.detail, "DOSAGEAMOUNT", nullptr, nullptr, true, 0);
    m_tableFields[MedicationFrequencyField] = AddOutputField(t.detail, "DOSAGEFREQUENCY", nullptr, nullptr, true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentMedicalTreatments()
{
    BeginTable("Student Medical Treatments", "StudentMedTreat.qef", 0);
    const MedicalTables t = AddMedicalTables("EA7RECORDMEDICALVISITS", "V", true, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedHistStdRef", true, 0);
    AddOutputField(t.detail, "EA7RECORDMEDICALVISITSID", Callback(&ExpEngine::GetVisitKey), "MedHistKey", true, 0);
    AddOutputField(t.detail, "VISITDATE", Getter(&DataAccessBase::GetDate), "MedHistDate", true, 0);
    AddOutputField(t.detail, "HEALTHPROBLEM", Callback(&ExpEngine::GetTableEntryText), "MedHistTypeRef", true, 0);
    // Treatments come from the visits table, with the VST- key prefix and the fixed category
    // "treat".
    AddOutputField(t.detail, "HEALTHPROBLEM", Callback(&ExpEngine::GetTreatText), "MedHistTypeCategory", true, 0);
    AddOutputField(t.detail, "COMMENTS", Getter(&DataAccessBase::GetStringOneLine), "MedHistNote", true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentMedicalPermission()
{
    BeginTable("Student Medical Permission", "StudentMedPermission.qef", 0);
    // No detail table and long aliases: the permission and its date are columns of the medical
    // record itself.
    const MedicalTables t = AddMedicalTables(nullptr, nullptr, false, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    AddOutputField(t.students, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "RecordID", true, 0);
    // The slot holds this same field so GetTreatNote, attached to the date column, can read the
    // permission flag. When the flag is false, the date is never written.
    m_tableFields[TreatPermissionField] =
        AddOutputField(t.medical, "PERMISSIONTOTREAT", Callback(&ExpEngine::GetTreatCode), "MedConditTypeRef", true, 0);
    AddOutputField(t.medical, "AUTHORIZATIONDATE", Callback(&ExpEngine::GetTreatNote), "MedConditNote", true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentHospital()
{
    BeginTable("Student Hospital", "Hospital.qef", 0);
    const MedicalTables t = AddMedicalTables(nullptr, nullptr, false, true);
    // The description comes from the join, so a hospital that is no table entry gives no row.
    ODBCTable* entries = AddTable("TABLEENTRIES", "tableent", true, "");
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    AddOutputField(t.students, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "RecordID", true, 0);
    // The same table-less call appears in each single-value medical file, with that file's type
    // name as its second argument.
    AddOutputField(nullptr, "Hospital", nullptr, "MedConditTypeRef", false, 1);
    AddOutputField(entries, "DESCRIPTION", Getter(&DataAccessBase::GetString), "MedConditNote", true, 0);
    // TABLEENTRIESID and PREFERREDHOSPITAL are fetched only for the condition below, which keeps
    // the one entry whose id is the student's preferred hospital.
    auto* entryId = static_cast<ODBCField*>(AddField(entries, "TABLEENTRIESID", true));
    auto* hospital = static_cast<ODBCField*>(AddField(t.medical, "PREFERREDHOSPITAL", true));
    AddMedicalConditions(t);
    AddCondition("AND", entryId, "=", hospital, 0);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentDoctor()
{
    BeginTable("Student Doctor", "StudentDoctor.qef", 0);
    const MedicalTables t = AddMedicalTables(nullptr, nullptr, false, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    AddOutputField(t.students, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "RecordID", true, 0);
    AddOutputField(nullptr, "Physician", nullptr, "MedConditTypeRef", false, 1);
    // The doctor is read straight from the medical record; no detail table or lookup is joined.
    AddOutputField(t.medical, "PHYSICIANNAME", Getter(&DataAccessBase::GetString), "MedConditNote", true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentMedicalNotes()
{
    BeginTable("Student Medical Notes", "MedicalNotes.qef", 0);
    const MedicalTables t = AddMedicalTables(nullptr, nullptr, false, true);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    AddOutputField(t.students, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "RecordID", true, 0);
    AddOutputField(nullptr, "Medical Note", nullptr, "MedConditTypeRef", false, 1);
    // NOTES is flattened to one line with GetStringOneLine and written under quotedNote.
    AddOutputField(t.medical, "NOTES", Getter(&DataAccessBase::GetStringOneLine), quotedNote, true, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentPrimaryInsurance()
{
    BeginTable("Student Primary Insurance", "StuMedIns1.qef", 0);
    // Both insurance files pass false as required to every table and false for each insurance
    // column.
    const MedicalTables t = AddMedicalTables(nullptr, nullptr, false, false);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    AddOutputField(t.students, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "RecordID", true, 0);
    AddOutputField(nullptr, "Primary Health", nullptr, "MedConditTypeRef", false, 1);
    // Either set of columns may be missing; the note exists only with the primary provider column.
    m_tableFields[PrimaryProviderField] = AddOutputField(t.medical, "PRIMARYHEALTHCAREPROVIDER",
                                                         Callback(&ExpEngine::GetInsuranceNote), quotedNote, false, 0);
    m_tableFields[PrimaryPolicyField] = AddOutputField(t.medical, "PRIMARYPOLICYNUMBER",
                                                       Getter(&DataAccessBase::GetString), "PrimaryPolicyNumber", false, 0);
    m_tableFields[PrimaryContactField] = AddOutputField(
        t.medical, "PRIMARYPOLICYCONTACT", Getter(&DataAccessBase::GetString), "PrimaryPolicyContact", false, 0);
    m_tableFields[SecondProviderField] = AddOutputField(t.medical, "HEALTHCAREPROVIDER",
                                                        Getter(&DataAccessBase::GetString), "HEALTHCAREPROVIDER", false, 0);
    m_tableFields[SecondPolicyField] =
        AddOutputField(t.medical, "POLICYNUMBER", Getter(&DataAccessBase::GetString), "PolicyNumber", false, 0);
    m_tableFields[SecondContactField] =
        AddOutputField(t.medical, "POLICYCONTACTNAME", Getter(&DataAccessBase::GetString), "PolicyContact", false, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentSecondaryInsurance()
{
    BeginTable("Student Secondary Insurance", "StuMedIns2.qef", 0);
    const MedicalTables t = AddMedicalTables(nullptr, nullptr, false, false);
    m_tableFields[StudentIdField] =
        AddOutputField(t.students, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "MedConditStdRef", true, 0);
    AddOutputField(t.students, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "RecordID", true, 0);
    AddOutputField(nullptr, "Secondary Health", nullptr, "MedConditTypeRef", false, 1);
    // Slots 5 to 7 stay empty: the note never takes the primary file's second set.
    m_tableFields[PrimaryProviderField] = AddOutputField(t.medical, "SECONDARYHEALTHCAREPROVIDER",
                                                         Callback(&ExpEngine::GetInsuranceNote), quotedNote, false, 0);
    m_tableFields[PrimaryPolicyField] =
        AddOutputField(t.medical, "SECONDARYPOLICYNUMBER", Getter(&DataAccessBase::GetString), "PolicyNumber", false, 0);
    m_tableFields[PrimaryContactField] = AddOutputField(t.medical, "SECONDARYPOLICYCONTACT",
                                                        Getter(&DataAccessBase::GetString), "PolicyContact", false, 0);
    AddMedicalConditions(t);
    WriteMedicalTable(t);
}

void ExpEngine::ExtractStudentDoctorPhones()
{
    // The one query with ANSI joins: the column-to-column conditions become its INNER JOIN clauses.
    SetUseAnsiJoins(true);
    BeginTable("Student Doctor Phones", "StudentDoctor1.qef", 0);
    ODBCTable* med = AddTable("EA7RECORDMEDICAL", "med", true, "");
    ODBCTable* enr = AddTable("EA7APPLICATIONSENROLLMENTS", "enr", true, "");
    ODBCTable* stu = AddTable("EA7STUDENTS", "stu", true, "");
    ODBCTable* addlink = AddTable("ADDRESSLINKS", "addlink", true, "");
    ODBCTable* addopt = AddTable("EA7ADDRESSOPTIONS", "addopt", true, "");
    ODBCTable* phonelink = AddTable("PHONELINKS", "phonelink", true, "");
    ODBCTable* addlinkphone = AddTable("ADDRESSLINKPHONES", "addlinkphone", true, "");

    m_tableFields[StudentIdField] =
        AddOutputField(stu, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "ConStdRef", true, 0);
    // ConKey and ConRelationship both use the table-less "Physician" column, the same pattern as
    // the single-value medical files.
    AddOutputField(nullptr, "Physician", nullptr, "ConKey", false, 1);
    AddOutputField(nullptr, "Physician", nullptr, "ConRelationship", false, 1);
    AddOutputField(med, "PHYSICIANNAME", Getter(&DataAccessBase::GetString), "ConFullName", true, 0);
    AddOutputField(phonelink, "SEQUENCE", Getter(&DataAccessBase::GetString), "ConCallOrder", true, 0);
    // The database names the phone kind itself.
    ODBCField* kind = AddOutputField(addlinkphone, "PHONETYPE", Getter(&DataAccessBase::GetString), "ConComKind", true, 0);
    // The prefix and suffix wrap PHONETYPE in a database function call inside the query, so the
    // kind is not looked up in m_tableEntries as it is in the contact phone file.
    SetPrefixSuffix(kind, "DBO.GetTableEntryDescription(", ",8,0)");
    AddOutputField(addlinkphone, "NUM", Getter(&DataAccessBase::GetString), "ConComValue", true, 0);

    const auto select = [this](ODBCTable* table, const char* name) {
        return static_cast<ODBCField*>(AddField(table, name, true));
    };
    // These fields are fetched for the conditions only; each is added once and reused where the
    // chain needs it twice.
    ODBCField* medRecord = select(med, "EA7RECORDSID");
    ODBCField* enrRecord = select(enr, "EA7RECORDSID");
    ODBCField* school = select(stu, "SCHOOLSID");
    ODBCField* stuRecord = select(stu, "EA7RECORDSID");
    ODBCField* linkParent = select(addlink, "PARENTRECORDID");
    ODBCField* linkId = select(addlink, "ADDRESSLINKSID");
    ODBCField* optionLink = select(addopt, "ADDRESSLINKSID");
    ODBCField* phoneLinkId = select(phonelink, "ADDRESSLINKSID");
    ODBCField* phoneLinkPhone = select(phonelink, "PHONESID");
    ODBCField* phoneId = select(addlinkphone, "PHONESID");
    ODBCField* primary = select(addopt, "PRIMARYADDRESS");

    // The chain runs medical record, enrolment, student, address link, address options, phone
    // link, phone. optionLink is compared on both sides, so the options row and the phone link
    // share one ADDRESSLINKSID.
    AddCondition("AND", medRecord, "=", enrRecord, 0);
    AddCondition("AND", enrRecord, "=", stuRecord, 0);
    AddCondition("AND", stuRecord, "=", linkParent, 0);
    AddCondition("AND", linkId, "=", optionLink, 0);
    AddCondition("AND", optionLink, "=", phoneLinkId, 0);
    AddCondition("AND", phoneLinkPhone, "=", phoneId, 0);
    // Only address links whose options have PRIMARYADDRESS other than 0 give phones.
    AddCondition("AND", primary, "<>", "0", 0);
    // This query filters the school with its own literal condition on SCHOOLSID in place of
    // AddSchoolClause.
    AddCondition("AND", school, "=", SqlLiteral(m_schoolNumber), 0);
    StudentFilter(stu, enr);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
    // This is the only reset of the flag set at the start, so it must come after EndTable for
    // every later query to use the default join form.
    SetUseAnsiJoins(false);
}

// Example: category entry "Surgery" and description "Appendix" give "Surgery: Appendix". A null
// slot gives ": Appendix", and both parts fall back to their raw codes when not in m_tableEntries.
void ExpEngine::GetMedicalHistoryType(XString& value)
{
    const XString category = m_tableFields[MedicalHistoryTypeField]
                                 ? TableEntryText(m_tableFields[MedicalHistoryTypeField])
                                 : XString();
    value = category + ": " + TableEntryText(CurrentField());
}

void ExpEngine::GetMedicationType(XString& value)
{
    value = "Medication: " + TableEntryText(CurrentField());
}
