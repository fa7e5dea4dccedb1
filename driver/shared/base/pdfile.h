/* The files the driver writes for a person (a settings file, a favourite
 * exported), written as other programs write them: the bytes reach their
 * place whole, or the call fails and the file that was there stays as it
 * was; a file that was there keeps what the person gave it.
 *
 * - A plain file, or one not there yet, is written beside its place (its
 *   name, a dot and six characters no file of the folder has: a file of the
 *   person's own beside it is never taken) and put in its place when whole:
 *   ReplaceFile, so that the new file keeps the earlier one's attributes
 *   and security.
 * - A plain file with more than one name (hard links) is the same file
 *   under each: it is written in place, so that every name shows the new
 *   bytes.  So is a file the person may write in a folder that takes no
 *   new file.  Its room is made first (a longer file is given its new
 *   length before a byte is written): a full disk leaves the earlier bytes.
 * - A symbolic link is followed to the file it leads to, which is written
 *   so (the link stays a link); one that leads to no file yet has the file
 *   made where it leads.
 * - A device or a pipe is not replaced: the bytes are written into it. */
#pragma once
#include "pdbase.h"

/* Writes the cbData bytes at pvData to the file pszPath as above.  FALSE
 * with the system's error (GetLastError) when they did not reach it. */
BOOL PdWriteWholeFile(LPCWSTR pszPath, const void *pvData, DWORD cbData);
