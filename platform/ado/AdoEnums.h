#pragma once

// The numeric values of the ADO enumerations that the database layer reads and sets. The numbers are the ones
// the database layer's callers log and compare, so they keep ADO's values.

#include <cstdint>

namespace platform::ado
{

enum ObjectState : long
{
    adStateClosed = 0,
    adStateOpen = 1,
};

enum ConnectMode : long
{
    adModeUnknown = 0,
    adModeRead = 1,
    adModeWrite = 2,
    adModeReadWrite = 3,
    adModeShareExclusive = 12,
};

enum CursorLocation : long
{
    adUseServer = 2,
    adUseClient = 3,
};

enum CursorType : long
{
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockType : long
{
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CommandType : long
{
    adCmdUnspecified = -1,
    adCmdText = 1,
};

// Field.Type: ADO's DataTypeEnum.
enum DataType : int
{
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// Field.Attributes bits.
enum FieldAttribute : long
{
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
};

// Field.Status values that this layer reports.
enum FieldStatus : long
{
    adFieldOK = 0,
    adFieldCantConvertValue = 2,
    adFieldIsNull = 3,
    adFieldTruncated = 4,
    adFieldDataOverflow = 6,
};

// HRESULTs that the layer raises itself.
namespace hr
{
inline constexpr std::uint32_t Unspecified = 0x80004005;     // driver failures (connect, statement, fetch)
inline constexpr std::uint32_t OutOfMemory = 0x8007000E;
inline constexpr std::uint32_t ErrorsInCommand = 0x80040E14; // syntax and name errors in the SQL text
inline constexpr std::uint32_t NoTable = 0x80040E37;
inline constexpr std::uint32_t ErrorsOccurred = 0x80040E21;  // a value that could not be converted
inline constexpr std::uint32_t Timeout = 0x80040E31;
inline constexpr std::uint32_t InvalidArgument = 0x800A0BB9; // arguments of the wrong kind or out of range
inline constexpr std::uint32_t NoCurrentRecord = 0x800A0BCD;
inline constexpr std::uint32_t ItemNotFound = 0x800A0CC1;
inline constexpr std::uint32_t ObjectClosed = 0x800A0E78;
inline constexpr std::uint32_t ObjectOpen = 0x800A0E79;
inline constexpr std::uint32_t ProviderNotFound = 0x800A0E7A;
} // namespace hr

} // namespace platform::ado
