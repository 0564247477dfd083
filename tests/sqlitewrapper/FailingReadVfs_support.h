#pragma once

// While it lives, the engine's default file-system layer is one that passes every call through to the real
// one, except that file reads fail with a disk read error (SQLITE_IOERR_READ) once FailReads(true) is set.
// Databases opened while it lives must be closed before it goes.
class FailingReadVfs
{
public:
    FailingReadVfs();
    ~FailingReadVfs();

    FailingReadVfs(const FailingReadVfs&) = delete;
    FailingReadVfs& operator=(const FailingReadVfs&) = delete;

    void FailReads(bool fail);
};
