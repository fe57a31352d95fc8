// The steps of writing a report file at which a killed run leaves something for the next run to
// mend, for the tests that stop a run there as a kill would.
#ifndef TALVEK_PLATFORM_REPORT_STEPS_H_
#define TALVEK_PLATFORM_REPORT_STEPS_H_

namespace talvek {

enum class ReportStep {
  kJournalWritten,       // an append's journal is on the disk, nothing of the document yet
  kDocumentHalfWritten,  // half the document is appended
  kDocumentWritten,      // all of it, not yet flushed
  kDocumentFlushed,      // flushed, the journal not yet removed
  kTemporaryWritten,     // a replacement is written, not yet renamed over the report
};

// Called at each step while it is set; null in the program.
extern void (*report_step_hook)(ReportStep step);

}  // namespace talvek

#endif  // TALVEK_PLATFORM_REPORT_STEPS_H_
