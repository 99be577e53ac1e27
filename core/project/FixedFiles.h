// Fixed text of the files the project writer generates (internal to the project library).
//
// Each constant is the whole text of one file (or, for the startup script, of one run of its
// lines) with "\n" line ends; the writer turns each "\n" into CR LF on disk. The startup-script
// pieces carry markers of the form @NAME@ for the values the writer inserts:
//   head:    @TOTAL@ @XSI@ @AVI@ @X1P@ @X1M@ @Z1@ @X2P@ @X2M@ @Z2@ @NONCLUSTERED@
//   person:  @PX@ @PZ@
//   cluster: @GX@ @GZ@
//   tail:    @PAIRACTORS@ (twice) @ADULTS@ @CAMX@ @CAMY@ @CAMZ@ @MOVIE@ @MOCAP@
#pragma once

#include <string_view>

namespace egressa {

namespace fixed_files {
// The files the script records into when the scenario names none: the movie and the actors' motion.
extern const std::string_view kDefaultMovieFile;       // test.avi
extern const std::string_view kDefaultMotionFile;      // h:\mocap.xsi
extern const std::string_view kProjectFile;            // something.spj
extern const std::string_view kWorkspace;              // something.sws
extern const std::string_view kTemplateWorkspace;      // template.sws
extern const std::string_view kEventCatalogue;         // events.evt
extern const std::string_view kHelperConstants;        // helperdata.pcs
extern const std::string_view kDriveEventTypes;        // drive_event.pti
extern const std::string_view kStartupHead;            // startup.pc lines 1-65
extern const std::string_view kStartupPerson;          // startup.pc, two lines per person scattered on the floor
extern const std::string_view kStartupCluster;         // startup.pc, two lines per cluster
extern const std::string_view kStartupTail;            // startup.pc, the 158 lines after the clusters
extern const std::string_view kStartupPersonFunction;  // startup.pc, after the tail when scattering on the floor
}  // namespace fixed_files

}  // namespace egressa
