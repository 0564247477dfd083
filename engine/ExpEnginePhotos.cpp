// The stored photos of the included students as JPEG files; the loop the staff photos share.
#include "engine/ExpEngine.h"
#include "engine/PhotoExport.h"
#include "foundation/XException.h"

void ExpEngine::ExtractStudentPhotos()
{
    BeginTable("Student Photos", "", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* r = AddTable("EA7RECORDS", "R", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");

    // The student key is kept in m_tableFields[StudentIdField] and is also passed to WritePhotos
    // as the fallback identifier.
    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", nullptr, nullptr, true, 0);
    ODBCField* userId = AddOutputField(r, "USERDEFINEDID", nullptr, nullptr, true, 0);
    ODBCField* photo = AddOutputField(r, "PHOTO", nullptr, nullptr, true, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(r, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    StudentFilter(s, e);
    // includedOnly is true, so records that IsIncludedStudent rejects are never saved, even though
    // StudentFilter has already narrowed the query.
    WritePhotos(StudentPhotoKind, m_tableFields[StudentIdField], userId, photo, true);
    EndTable();
}

// Any XException from PreparePhotoFolder is logged at level 2 and rethrown through PutLogAndThrow,
// so no record is read. Each record's photo is then identified by its user-defined id, or by the
// key when that id is blank. Only the UnsafeName and Failed outcomes are counted and logged; every
// other outcome passes silently.
void ExpEngine::WritePhotos(int kind, ODBCField* key, ODBCField* userId, ODBCField* photo, bool includedOnly)
{
    try
    {
        // The count of removed files is logged only when it is above zero.
        if (const int removed = PreparePhotoFolder(QDEFolder(), kind); removed > 0)
            PutLog(7, XString("Removed ") + XString(removed) + " temporary photo file(s) of an earlier run.",
                   "ExpEngine::WritePhotos");
    }
    catch (const XException& error)
    {
        PutLogAndThrow(2, error.what(), "ExpEngine::WritePhotos");
    }
    // If the table cannot be opened, the method returns without writing the skipped-count line.
    if (!OpenTableToReadOnce())
        return;
    int skipped = 0;
    XString identifier;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord())
    {
        // The staff table passes false here, so every staff row reaches SavePhoto.
        if (includedOnly && !IsIncludedStudent())
            continue;
        GetFieldText(userId, identifier);
        // For example, a record with a blank USERDEFINEDID and key 1042 goes to SavePhoto with the
        // identifier "1042".
        if (identifier.IsEmpty())
            GetFieldText(key, identifier);
        // Read once; the bytes live only while this record is handled.
        const PhotoResult result = SavePhoto(GetFieldByteArray(photo), identifier, QDEFolder(), kind);
        if (result.outcome == PhotoOutcome::UnsafeName || result.outcome == PhotoOutcome::Failed)
        {
            ++skipped;
            PutLog(8, "Photo \"" + identifier + "\" skipped: " + result.reason, "ExpEngine::WritePhotos");
        }
    }
    XString count;
    // The total is logged once per table, including when it is zero.
    count.Format(64, "%d photo(s) skipped", skipped);
    PutLog(7, GetTableTitle() + ": " + count, "ExpEngine::WritePhotos");
}

// Records are joined to faculty and to their faculty-school links, and the school clause is
// applied to those links. The faculty id is the fallback key, but it is not stored in
// m_tableFields.
void ExpEngine::ExtractStaffPhotos()
{
    BeginTable("Staff Photos", "", 0);
    ODBCTable* r = AddTable("EA7RECORDS", "R", true, "");
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* fs = AddTable("EA7FACULTYSCHOOLS", "FS", true, "");

    ODBCField* facultyId = AddOutputField(f, "EA7FACULTYID", nullptr, nullptr, true, 0);
    ODBCField* userId = AddOutputField(r, "USERDEFINEDID", nullptr, nullptr, true, 0);
    ODBCField* photo = AddOutputField(r, "PHOTO", nullptr, nullptr, true, 0);

    // The empty connector opens the clause, because the school clause is added only after the
    // joins.
    AddCondition("", AddConditionField(r, "EA7RECORDSID"), "=", AddConditionField(f, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(fs, "EA7FACULTYID"), 0);
    AddSchoolClause(fs);
    AddActiveStaffClause(f);
    WritePhotos(StaffPhotoKind, facultyId, userId, photo, false);
    EndTable();
}
