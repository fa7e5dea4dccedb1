// Documents and jobs: the spool file of a handle's document and the queue.
#include "spoolint.h"
#include "../advapi32/advinternal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace pdspool;

namespace pdspool {

namespace {

// Bytes a job gathers before they go to its file in one write.
const size_t kSpoolBuffer = 64 * 1024;

// Writes the whole range or fails with errno set. A short write continues with the rest, an
// interrupted one is repeated, and a write that takes nothing is turned into EIO so that callers
// have an error to report.
bool WriteAll(int fd, const BYTE *p, size_t cb)
{
    while (cb) {
        ssize_t n = write(fd, p, cb);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        cb -= (size_t)n;
    }
    return true;
}

// The job's file: the one named for it (created or emptied), else an
// unnamed file in the platform's folder, gone once closed.
int OpenSpoolFile(const std::string &named)
{
    // O_TRUNC empties a file left from an earlier job, so the new output does not end in old
    // bytes.
    if (!named.empty()) return open(named.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::string &dir = pdk::SandboxRoot();
#ifdef O_TMPFILE
    // O_TMPFILE gives a file with no name at all. Where the file system does not support it, the
    // open fails and the named template below is used.
    int fd = open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string templ = dir + "/spool-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated copy of the
    // string.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    int tfd = mkostemp(buf.data(), O_CLOEXEC);
    // The name is removed at once; the data lives on until the descriptor is closed.
    if (tfd >= 0) unlink(buf.data());
    return tfd;
}

}  // namespace

// Closes the spool file once the last shared reference to the job is gone; an unnamed file
// disappears with it.
Job::~Job()
{
    if (fd >= 0) close(fd);
}

// Sends the gathered bytes to the file. With nothing gathered it succeeds even without a file. On
// failure errno holds the reason, which CloseJob reads straight after the call.
bool Job::Flush()
{
    if (pending.empty()) return true;
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    bool ok = WriteAll(fd, pending.data(), pending.size());
    pending.clear();
    return ok;
}

// Gathers small writes and passes them on in blocks. With 60000 bytes pending, 10000 more would
// make 70000, above the 65536 limit, so the 60000 are flushed first and the 10000 start a new
// block.
bool Job::Append(const BYTE *p, size_t cb)
{
    if (!cb) return true;
    // The copy kept by ReadBack no longer matches the job once bytes are added.
    readBackValid = false;
    size += cb;
    if (pending.size() + cb <= kSpoolBuffer) {
        // Reserving the full block at the first small write keeps the buffer from being regrown as
        // it fills.
        if (pending.capacity() < kSpoolBuffer) pending.reserve(kSpoolBuffer);
        pending.insert(pending.end(), p, p + cb);
        return true;
    }
    if (!Flush()) return false;
    // A piece of a full block or more skips the buffer. The flush before it keeps the bytes in
    // order. Flush does not look at the descriptor when nothing is pending, hence the check here.
    if (cb >= kSpoolBuffer) return fd >= 0 ? WriteAll(fd, p, cb) : (errno = EBADF, false);
    pending.insert(pending.end(), p, p + cb);
    return true;
}

// Loads the job's whole output into readBack and keeps it until the next Append. Pending bytes are
// flushed first, since size counts them too. pread leaves the file position alone, so later writes
// still go to the end.
bool Job::ReadBack()
{
    if (readBackValid) return true;
    if (!Flush()) return false;
    readBack.resize((size_t)size);
    size_t at = 0;
    while (at < readBack.size()) {
        ssize_t n = pread(fd, readBack.data() + at, readBack.size() - at, (off_t)at);
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end early means the file is shorter than size; the partial copy is dropped
        // instead of being kept as valid.
        if (n <= 0) {
            readBack.clear();
            return false;
        }
        at += (size_t)n;
    }
    readBackValid = true;
    return true;
}

// Decides which jobs the queue calls show: deleted ones are hidden, and printed ones appear only
// when the printer keeps printed jobs. Waiting, spooling and paused jobs are visible.
bool JobVisible(const Job &j)
{
    if (j.status & JOB_STATUS_DELETED) return false;
    if (j.status & JOB_STATUS_PRINTED) return (j.printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
    return true;
}

// Keeps the order of submission, from which GetJobW and EnumJobsW derive the queue position.
std::vector<JobPtr> VisibleJobs(Spooler &s, const PrinterPtr &p)
{
    std::vector<JobPtr> out;
    for (auto &j : s.jobs)
        if (j->printer == p && JobVisible(*j)) out.push_back(j);
    return out;
}

// Searches the jobs of all printers, deleted and printed ones included, so SetJobW checks the
// printer and the visibility itself.
JobPtr FindJob(Spooler &s, DWORD id)
{
    for (auto &j : s.jobs)
        if (j->id == id) return j;
    return nullptr;
}

// The document on a handle is over: ended normally or aborted.
void FinishJob(Job &j, bool aborted)
{
    j.open = false;
    j.status &= ~(DWORD)JOB_STATUS_SPOOLING;
    // A cancel that came while the document was open takes effect now, even if the document ended
    // normally.
    if (aborted || (j.status & JOB_STATUS_DELETING)) {
        j.status = (j.status & ~(DWORD)JOB_STATUS_DELETING) | JOB_STATUS_DELETED;
    } else if (!(j.printer->status & PRINTER_STATUS_PAUSED) && !(j.status & JOB_STATUS_PAUSED)) {
        // With the printer or the job paused, neither final bit is set: the job waits until
        // ResumeQueue or JOB_CONTROL_RESUME marks it printed.
        j.status |= JOB_STATUS_PRINTED;
    }
}

// An open job is still attached to a handle, so it is only marked as deleting: WritePrinter then
// refuses data, and FinishJob completes the deletion. A closed job is deleted at once.
void CancelJob(Job &j)
{
    if (j.status & JOB_STATUS_DELETED) return;
    if (j.open) j.status |= JOB_STATUS_DELETING;
    else j.status = (j.status & ~(DWORD)JOB_STATUS_DELETING) | JOB_STATUS_DELETED;
}

// When the queue was paused, resuming prints what waited.
void ResumeQueue(Spooler &s, const PrinterPtr &p)
{
    // Jobs paused one by one stay waiting, and open ones are left to FinishJob.
    for (auto &j : s.jobs)
        if (j->printer == p && !j->open && !(j->status & (JOB_STATUS_DELETED | JOB_STATUS_PRINTED | JOB_STATUS_PAUSED)))
            j->status |= JOB_STATUS_PRINTED;
}

}  // namespace pdspool

namespace {

void FillJob1(Packer &pk, BYTE *rec, const Job &j, DWORD position)
{
    JOB_INFO_1W r = {};
    r.JobId = j.id;
    r.pPrinterName = pk.Str(j.printer->FullName());
    r.pMachineName = pk.Str(j.machine);
    r.pUserName = pk.Str(j.user);
    r.pDocument = pk.Str(j.document);
    r.pDatatype = pk.Str(j.datatype);
    r.pStatus = pk.StrOrNull(j.statusText);
    r.Status = j.status;
    r.Priority = j.priority;
    r.Position = position;
    r.TotalPages = j.pages;
    // Pages are not tracked one by one while printing: the count is 0 until the job is printed,
    // then all of them.
    r.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
    r.Submitted = j.submitted;
    if (rec) memcpy(rec, &r, sizeof r);
}

void FillJob2(Packer &pk, BYTE *rec, const Job &j, DWORD position)
{
    JOB_INFO_2W r = {};
    r.JobId = j.id;
    r.pPrinterName = pk.Str(j.printer->FullName());
    r.pMachineName = pk.Str(j.machine);
    r.pUserName = pk.Str(j.user);
    r.pDocument = pk.Str(j.document);
    r.pNotifyName = pk.Str(j.notify);
    r.pDatatype = pk.Str(j.datatype);
    r.pPrintProcessor = pk.Str(u"winprint");
    r.pParameters = pk.Str(u"");
    r.pDriverName = pk.Str(j.printer->driver);
    r.pDevMode = pk.Dev(j.devMode);
    r.pStatus = pk.StrOrNull(j.statusText);
    r.pSecurityDescriptor = nullptr;
    r.Status = j.status;
    r.Priority = j.priority;
    r.Position = position;
    r.TotalPages = j.pages;
    // The field has 32 bits, so a larger job is reported as 0xFFFFFFFF instead of wrapping: 5 GiB
    // would otherwise read as 1 GiB.
    r.Size = (DWORD)std::min<ULONGLONG>(j.size, 0xFFFFFFFF);
    r.Submitted = j.submitted;
    r.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
    if (rec) memcpy(rec, &r, sizeof r);
}

}  // namespace

PDAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (!pDocInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DOC_INFO_1W *di = reinterpret_cast<const DOC_INFO_1W *>(pDocInfo);
    // Names and time are gathered before the lock is taken, which keeps these calls out of the
    // locked stretch.
    std::u16string machine = u"\\\\" + ComputerName();
    std::u16string user = pdadv::CurrentUserName();
    SYSTEMTIME now;
    GetSystemTime(&now);

    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return 0;
    // A handle carries one document at a time; the previous one must be ended or aborted first.
    if (ph->job) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    auto j = std::make_shared<Job>();
    // A file name set for the next job serves one job only: it is cleared even if the open fails.
    j->fd = OpenSpoolFile(l.s.nextJobFile);
    l.s.nextJobFile.clear();
    if (j->fd < 0) {
        SetLastError(pdk::ErrnoToError(errno));
        return 0;
    }
    // The number is drawn only after the file is open, so a failed start uses none up.
    j->id = l.s.nextJobId++;
    j->printer = ph->printer;
    j->document = pdk::WStr(di->pDocName);
    j->outputFile = pdk::WStr(di->pOutputFile);
    // The document's own datatype wins, then the handle's, and RAW is the last resort.
    j->datatype = di->pDatatype && *di->pDatatype ? std::u16string(di->pDatatype)
                  : !ph->datatype.empty()          ? ph->datatype
                                                   : std::u16string(u"RAW");
    j->user = user;
    j->notify = user;
    j->machine = machine;
    // A DEVMODE set on the handle goes before the printer's effective one. The job keeps its own
    // copy for JOB_INFO_2.
    j->devMode = ph->devMode.empty() ? EffectiveDevMode(*ph->printer) : ph->devMode;
    j->status = JOB_STATUS_SPOOLING;
    j->submitted = now;
    // Queue and handle share the job: CloseJob drops the handle's reference, while the queue's
    // keeps the job and its file.
    l.s.jobs.push_back(j);
    ph->job = j;
    return j->id;
}

namespace {

// The open document of a handle; FALSE with ERROR_SPL_NO_STARTDOC when none.
Job *OpenJob(Spooler &s, HANDLE h)
{
    PrinterHandle *ph = GetPrinterHandle(s, h);
    if (!ph) return nullptr;
    if (!ph->job) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return nullptr;
    }
    // The plain pointer is valid only while the caller holds the lock, since another call could
    // otherwise end the document.
    return ph->job.get();
}

}  // namespace

PDAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter)
{
    Locked l;
    Job *j = OpenJob(l.s, hPrinter);
    if (!j) return FALSE;
    // Pages are counted at their start, so an EndPagePrinter call changes nothing and merely
    // checks that a document is open.
    ++j->pages;
    return TRUE;
}

PDAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter)
{
    Locked l;
    return OpenJob(l.s, hPrinter) ? TRUE : FALSE;
}

PDAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    // A null buffer is accepted when the count is 0.
    if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    Locked l;
    Job *j = OpenJob(l.s, hPrinter);
    if (!j) return FALSE;
    if (j->status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return Fail(ERROR_PRINT_CANCELLED);
    const BYTE *src = static_cast<const BYTE *>(pBuf);
    ULONGLONG have = j->size;
    // failAfter limits the job's total bytes. With a limit of 1000 and 900 already taken, a write
    // of 300 has room for 100: those are stored and reported, and the call fails with
    // ERROR_WRITE_FAULT. At or past the limit the room is 0.
    ULONGLONG room = l.s.failAfter > have ? l.s.failAfter - have : 0;
    if (cbBuf > room) {
        if (!j->Append(src, (size_t)room)) return Fail(pdk::ErrnoToError(errno));
        *pcWritten = (DWORD)room;
        return Fail(ERROR_WRITE_FAULT);
    }
    if (!j->Append(src, cbBuf)) return Fail(pdk::ErrnoToError(errno));
    *pcWritten = cbBuf;
    return TRUE;
}

namespace {

// Closes the handle's open job, finished or cancelled.  A job ended on a
// port that a test thread answers goes to that thread, and the call returns
// once the thread has done with it.
BOOL CloseJob(HANDLE hPrinter, bool cancel)
{
    std::u16string answerPort;
    DWORD jobId = 0;
    bool written = true;
    int err = 0;
    {
        Locked l;
        PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
        if (!ph) return FALSE;
        if (!ph->job) return Fail(ERROR_SPL_NO_STARTDOC);
        // The last bytes go to the file; a file that refuses them fails the
        // end of the document (the job is over all the same).
        written = ph->job->Flush();
        // Saved at once, because later calls may change errno. It is used only when the flush
        // failed.
        err = errno;
        FinishJob(*ph->job, cancel);
        // Only a document that ended normally with its bytes written is handed to an answering
        // thread. The port name is copied, so it can be used after the lock is released.
        if (!cancel && written && ph->job->printer)
            for (const std::u16string &port : l.s.answeredPorts)
                if (Same(port, ph->job->printer->port)) answerPort = port;
        jobId = ph->job->id;
        ph->job.reset();
    }
    // An abort succeeds even if the last bytes could not be written, as its output is discarded.
    if (!written && !cancel) return Fail(pdk::ErrnoToError(err));
    // Posting and waiting happen outside the lock's scope: a thread that makes spooler calls for
    // its answer needs that lock.
    if (!answerPort.empty()) {
        pdk::TestThreadPost(answerPort, jobId);
        pdk::TestThreadsSettle();
    }
    return TRUE;
}

}  // namespace

PDAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter) { return CloseJob(hPrinter, false); }

PDAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter) { return CloseJob(hPrinter, true); }

PDAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    std::vector<JobPtr> jobs = VisibleJobs(l.s, ph->printer);
    // The list's size stands for "not found", as no valid index reaches it.
    size_t index = jobs.size();
    for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i]->id == JobId) index = i;
    if (index == jobs.size()) return Fail(ERROR_INVALID_PARAMETER);
    const Job &j = *jobs[index];
    // Positions start at 1 and count visible jobs of this printer only, so they shift when an
    // earlier job vanishes from view.
    DWORD position = (DWORD)index + 1;
    switch (Level) {
    case 1:
        return PackRecords(sizeof(JOB_INFO_1W), 1, pJob, cbBuf, pcbNeeded,
                           [&](Packer &pk, size_t, BYTE *rec) { FillJob1(pk, rec, j, position); });
    case 2:
        return PackRecords(sizeof(JOB_INFO_2W), 1, pJob, cbBuf, pcbNeeded,
                           [&](Packer &pk, size_t, BYTE *rec) { FillJob2(pk, rec, j, position); });
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

PDAPI BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    JobPtr j = FindJob(l.s, JobId);
    // A job of another printer or a hidden one is refused just like an unknown number.
    if (!j || j->printer != ph->printer || !JobVisible(*j)) return Fail(ERROR_INVALID_PARAMETER);
    if (Level != 0 && Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
    if (Level != 0) {
        if (!pJob) return Fail(ERROR_INVALID_PARAMETER);
        LPCWSTR doc, notify = nullptr, status;
        DWORD priority;
        if (Level == 1) {
            const JOB_INFO_1W *r = reinterpret_cast<const JOB_INFO_1W *>(pJob);
            doc = r->pDocument;
            status = r->pStatus;
            priority = r->Priority;
        } else {
            const JOB_INFO_2W *r = reinterpret_cast<const JOB_INFO_2W *>(pJob);
            doc = r->pDocument;
            notify = r->pNotifyName;
            status = r->pStatus;
            priority = r->Priority;
        }
        // The priority is checked before any field is stored, so a bad one leaves the job
        // unchanged. NO_PRIORITY passes and keeps the present value.
        if (priority != NO_PRIORITY && (priority < MIN_PRIORITY || priority > MAX_PRIORITY))
            return Fail(ERROR_INVALID_PRIORITY);
        // A null string leaves its field as it is, while an empty one clears it. Level 1 has no
        // notify name, so that stays null. The remaining members of the record are ignored.
        if (doc) j->document = doc;
        if (notify) j->notify = notify;
        if (status) j->statusText = status;
        if (priority != NO_PRIORITY) j->priority = priority;
    }
    switch (Command) {
    case 0:
        break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
        CancelJob(*j);
        break;
    case JOB_CONTROL_PAUSE:
        j->status |= JOB_STATUS_PAUSED;
        break;
    case JOB_CONTROL_RESUME:
        j->status &= ~(DWORD)JOB_STATUS_PAUSED;
        // A job whose document has already ended prints on resuming, unless the whole printer is
        // paused; an open one is settled by FinishJob.
        if (!j->open && !(j->printer->status & PRINTER_STATUS_PAUSED)) j->status |= JOB_STATUS_PRINTED;
        break;
    case JOB_CONTROL_RESTART:
        j->status |= JOB_STATUS_RESTART;
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return TRUE;
}

PDAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                            LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
    std::vector<JobPtr> all = VisibleJobs(l.s, ph->printer);
    std::vector<std::pair<JobPtr, DWORD>> picked;
    // FirstJob counts from 0, the reported position from 1, within the whole visible queue. With 4
    // visible jobs, FirstJob 2 and NoJobs 3 pick two jobs, at positions 3 and 4. A start past the
    // end gives an empty list.
    for (size_t i = FirstJob; i < all.size() && picked.size() < NoJobs; ++i)
        picked.emplace_back(all[i], (DWORD)i + 1);
    size_t recSize = Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
    BOOL ok = PackRecords(recSize, picked.size(), pJob, cbBuf, pcbNeeded, [&](Packer &pk, size_t i, BYTE *rec) {
        if (Level == 1) FillJob1(pk, rec, *picked[i].first, picked[i].second);
        else FillJob2(pk, rec, *picked[i].first, picked[i].second);
    });
    if (!ok) return FALSE;
    *pcReturned = (DWORD)picked.size();
    return TRUE;
}
