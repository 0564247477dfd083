/* The floor of any ODBC client here: runs statements through the unixODBC driver manager and the data
 * source's driver and writes every row as tab-separated text, one file per statement, with nothing between
 * the driver and the file but one reused buffer. The full-export bench runs the export's own statements
 * through it (ceiling B).
 *
 * odbc_floor [--photos] <data source> <statements file> <output folder>
 *
 * The statements file holds the statements each followed by a NUL byte (full_export_sql --statements).
 * Each becomes <output folder>/statement-NN.tsv: values by SQLGetData per column (text as the driver's
 * narrow characters, binaries as their bytes), NULL as nothing, TAB between values, LF after each row.
 * A text column is read into as many bytes as the column holds (at most 4 KB; a longer value comes in
 * chunks): the SQLite driver fills the whole given length (strncpy), so a 64 KB length for every value
 * would make the floor a measure of zeroing memory.
 *
 * With --photos every binary value is instead decoded and encoded again as a JPEG of the export's quality
 * (ImageMagick's C interface, one thread, as the export sets it), each written to its own photo-N.jpg in
 * the output folder: what the export cannot avoid doing with a stored photo (ceiling C). A value the library
 * cannot read is skipped, as the export skips it. */

#include <sql.h>
#include <sqlext.h>

#include <wand/MagickWand.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum
{
    kValueBuffer = 64 * 1024,
    kMinText = 32,
    kMaxText = 4096,
    kFileBuffer = 64 * 1024,
    kMaxColumns = 1024,
    kJpegQuality = 80
};

/* The photo mode's state: every binary value gathered whole, then converted. */
struct Photos
{
    int enabled;
    const char* folder;
    unsigned char* value;
    size_t used;
    size_t capacity;
    long written;
    long unreadable;
};

static void fail_handle(SQLSMALLINT type, SQLHANDLE handle, const char* what)
{
    SQLCHAR state[6] = {0};
    SQLCHAR message[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    fprintf(stderr, "odbc_floor: %s failed", what);
    if (SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length) == SQL_SUCCESS)
        fprintf(stderr, ": [%s] %s", (const char*)state, (const char*)message);
    fprintf(stderr, "\n");
    exit(1);
}

static void check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle, const char* what)
{
    if (!SQL_SUCCEEDED(result))
        fail_handle(type, handle, what);
}

static char* read_all(const char* path, size_t* size)
{
    FILE* file = fopen(path, "rb");
    char* data = NULL;
    size_t used = 0;
    size_t capacity = 0;
    size_t got = 0;
    if (!file)
    {
        fprintf(stderr, "odbc_floor: cannot read %s\n", path);
        exit(1);
    }
    do
    {
        if (used == capacity)
        {
            capacity = capacity ? 2 * capacity : 64 * 1024;
            data = realloc(data, capacity + 1);
            if (!data)
            {
                fprintf(stderr, "odbc_floor: out of memory\n");
                exit(1);
            }
        }
        got = fread(data + used, 1, capacity - used, file);
        used += got;
    } while (got > 0);
    fclose(file);
    data[used] = '\0';
    *size = used;
    return data;
}

static void keep(struct Photos* photos, const char* bytes, size_t length)
{
    if (photos->used + length > photos->capacity)
    {
        size_t capacity = photos->capacity ? photos->capacity : kValueBuffer;
        while (capacity < photos->used + length)
            capacity *= 2;
        photos->value = realloc(photos->value, capacity);
        if (!photos->value)
        {
            fprintf(stderr, "odbc_floor: out of memory\n");
            exit(1);
        }
        photos->capacity = capacity;
    }
    memcpy(photos->value + photos->used, bytes, length);
    photos->used += length;
}

/* The gathered value decoded and written again as a JPEG file. */
static void convert(struct Photos* photos)
{
    MagickWand* wand;
    unsigned char* jpeg = NULL;
    size_t length = 0;
    if (photos->used == 0)
        return;
    wand = NewMagickWand();
    if (MagickReadImageBlob(wand, photos->value, photos->used) == MagickTrue &&
        MagickSetImageFormat(wand, "JPEG") == MagickTrue &&
        MagickSetImageCompressionQuality(wand, kJpegQuality) == MagickTrue)
        jpeg = MagickGetImageBlob(wand, &length);
    if (jpeg && length > 0)
    {
        char path[4096];
        FILE* out;
        snprintf(path, sizeof path, "%s/photo-%06ld.jpg", photos->folder, ++photos->written);
        out = fopen(path, "wb");
        if (!out || fwrite(jpeg, 1, length, out) != length || fclose(out) != 0)
        {
            fprintf(stderr, "odbc_floor: cannot write %s\n", path);
            exit(1);
        }
    }
    else
        ++photos->unreadable;
    if (jpeg)
        MagickRelinquishMemory(jpeg);
    DestroyMagickWand(wand);
}

static int is_binary(SQLSMALLINT type)
{
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

/* Runs one statement into its file; returns the rows written. */
static long run_statement(SQLHDBC connection, const char* sql, FILE* out, char* buffer, struct Photos* photos)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLSMALLINT columns = 0;
    SQLSMALLINT target[kMaxColumns];
    SQLLEN length[kMaxColumns];
    long rows = 0;
    SQLRETURN result;

    check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "SQLAllocHandle");
    check(SQLExecDirect(statement, (SQLCHAR*)sql, SQL_NTS), SQL_HANDLE_STMT, statement, "SQLExecDirect");
    check(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
    if (columns > kMaxColumns)
    {
        fprintf(stderr, "odbc_floor: more than %d columns\n", kMaxColumns);
        exit(1);
    }
    for (SQLSMALLINT c = 0; c < columns; ++c)
    {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        check(SQLDescribeCol(statement, (SQLUSMALLINT)(c + 1), NULL, 0, NULL, &type, &size, NULL, NULL),
              SQL_HANDLE_STMT, statement, "SQLDescribeCol");
        target[c] = is_binary(type) ? SQL_C_BINARY : SQL_C_CHAR;
        length[c] = kValueBuffer;
        if (target[c] == SQL_C_CHAR)
            length[c] = size + 1 < kMinText ? kMinText : size + 1 > kMaxText ? kMaxText : (SQLLEN)size + 1;
    }

    while ((result = SQLFetch(statement)) != SQL_NO_DATA)
    {
        check(result, SQL_HANDLE_STMT, statement, "SQLFetch");
        for (SQLSMALLINT c = 0; c < columns; ++c)
        {
            const int photo = photos->enabled && target[c] == SQL_C_BINARY;
            if (c > 0)
                putc('\t', out);
            photos->used = 0;
            /* A long value comes in chunks: each call returns the next part of it until SQL_NO_DATA. */
            for (;;)
            {
                SQLLEN indicator = 0;
                result = SQLGetData(statement, (SQLUSMALLINT)(c + 1), target[c], buffer, length[c], &indicator);
                if (result == SQL_NO_DATA)
                    break;
                check(result, SQL_HANDLE_STMT, statement, "SQLGetData");
                if (indicator == SQL_NULL_DATA)
                    break;
                /* Text chunks end in a NUL that the buffer's size includes. */
                const SQLLEN room = target[c] == SQL_C_CHAR ? length[c] - 1 : length[c];
                const SQLLEN chunk = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
                if (photo)
                    keep(photos, buffer, (size_t)chunk);
                else
                    fwrite(buffer, 1, (size_t)chunk, out);
                if (result == SQL_SUCCESS)
                    break;
            }
            if (photo)
                convert(photos);
        }
        putc('\n', out);
        ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return rows;
}

int main(int argc, char** argv)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    char connect[512];
    size_t size = 0;
    char* statements;
    char* buffer;
    char* fileBuffer;
    int count = 0;
    long rows = 0;
    struct Photos photos = {0};

    if (argc > 1 && strcmp(argv[1], "--photos") == 0)
    {
        photos.enabled = 1;
        --argc;
        ++argv;
    }
    if (argc != 4)
    {
        fprintf(stderr, "usage: %s [--photos] <data source> <statements file> <output folder>\n", argv[0]);
        return 2;
    }
    photos.folder = argv[3];
    if (photos.enabled)
    {
        MagickWandGenesis();
        SetMagickResourceLimit(ThreadResource, 1);
    }
    statements = read_all(argv[2], &size);
    buffer = malloc(kValueBuffer);
    fileBuffer = malloc(kFileBuffer);
    if (!buffer || !fileBuffer)
    {
        fprintf(stderr, "odbc_floor: out of memory\n");
        return 1;
    }

    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment,
          "SQLAllocHandle");
    check(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0), SQL_HANDLE_ENV,
          environment, "SQLSetEnvAttr");
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "SQLAllocHandle");
    snprintf(connect, sizeof connect, "DSN=%s;", argv[1]);
    check(SQLDriverConnect(connection, NULL, (SQLCHAR*)connect, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection, "SQLDriverConnect");

    for (size_t at = 0; at < size;)
    {
        const char* sql = statements + at;
        const size_t length = strlen(sql);
        char path[4096];
        FILE* out;
        at += length + 1;
        if (length == 0)
            continue;
        ++count;
        snprintf(path, sizeof path, "%s/statement-%02d.tsv", argv[3], count);
        out = fopen(path, "wb");
        if (!out)
        {
            fprintf(stderr, "odbc_floor: cannot write %s\n", path);
            return 1;
        }
        setvbuf(out, fileBuffer, _IOFBF, kFileBuffer);
        rows += run_statement(connection, sql, out, buffer, &photos);
        if (fclose(out) != 0)
        {
            fprintf(stderr, "odbc_floor: cannot write %s\n", path);
            return 1;
        }
    }

    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    free(fileBuffer);
    free(buffer);
    free(statements);
    free(photos.value);
    printf("%d statements, %ld rows", count, rows);
    if (photos.enabled)
    {
        MagickWandTerminus();
        printf(", %ld photos written, %ld unreadable", photos.written, photos.unreadable);
    }
    printf("\n");
    return 0;
}
