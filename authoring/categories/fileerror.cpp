/*
 * Maps the kind of a path failure to a classic number and text. AccessDenied, IoError and any kind
 * without its own case leave the switch and share the general access error, 75.
 */
#include "authoring/categories/fileerror.h"

namespace orv::categories {

FileError fileErrorOf(const paths::PathError& error)
{
    using Kind = paths::PathError::Kind;
    switch (error.kind()) {
    case Kind::NotFound:
        return {76, "Path not found"};
    case Kind::InvalidDrive:
        return {68, "Device unavailable"};
    case Kind::InvalidPath:
    case Kind::UnsafeName:
        return {52, "Bad file name or number"};
    case Kind::AlreadyExists:
        return {58, "File already exists"};
    case Kind::DiskFull:
        return {61, "Disk full"};
    case Kind::AccessDenied:
    case Kind::IoError:
        break;
    }
    return {75, "Path/File access error"};
}

}  // namespace orv::categories
