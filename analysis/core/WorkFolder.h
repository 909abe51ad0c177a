#pragma once
// The work folder of one copy of the analysis program.
#include <string>

namespace belvaro {

// Several copies of the program may run on one program folder (the
// preparation program starts the analysis program of its edition there, and
// two editions may run side by side). Each copy keeps its work files (the
// Lomb program's input and output, the resampling's file) in a folder it
// made itself in the program folder, named after its process, so that no
// copy reads, replaces or deletes another's files. A mark in the folder says
// which copy made it and carries the copy's lock while it runs.

// The folder of this copy's work files; empty until PrepareWorkFolder made it.
std::string WorkFolder();
// A work file of this copy by its name; empty until the folder is made.
std::string WorkFile(const std::string& name);
// Makes this copy's work folder, once: "belvaro-<pid>" in the program folder,
// or "belvaro-<pid>-<n>" when a folder this copy did not make has that name
// (it is left as it is; a link there is removed, never followed). False with
// a message when it cannot be made.
bool PrepareWorkFolder(std::string* error);
// Deletes this copy's work files, its mark and, when nothing else is left in
// it, its folder, and gives up the lock (exit).
void ReleaseWorkFolder();
// Sweeps the work folders in the program folder of copies that no longer
// run: only a folder whose mark says a copy on this machine made it, whose
// process is gone and whose lock nobody holds (where the file system keeps
// locks). In it only the work files, their writers' temporaries and the mark
// are deleted, then the folder when that left it empty. Links are never
// followed; folders without a mark are not touched.
void SweepStaleWorkFolders();

// Deletes a work file of this copy (one of the work files' names) when it
// exists, inside the folder this copy made; nothing before it is made.
void ZbrisiTemp(const std::string& name);
// The work files: the Lomb program's input and output (its exchange files),
// and the resampling's file, deleted around every resampling.
inline constexpr const char* LombInputName = "templ.$$$";
inline constexpr const char* LombOutputName = "templ.tmp";
inline constexpr const char* ResampleWorkName = "temp.$$$";

}  // namespace belvaro
