// The file selector: get_pf_lst lists the files that match a path and a
// pattern with no dialogue; scr_get_pf_lst lets the operator load directories'
// files, remove them, select and deselect them on the two screens of
// i_scr999.dsc and the list page, and leave with F10 or Esc.
//
// Either hands back a result list (filelist.h) that the caller owns and frees
// with free_file_list, also after Esc. The callers' texts are never written
// into. One selector runs at a time; the only way out and back into the same
// run is the result 25 (PF_RETURN_AFTER_LOAD): the caller then holds the
// working list, may take files out with remove_listed_file, and must call
// again with the same list pointer.
//
// A disk error during a directory read asks the operator (critical.h); it may
// end the program with exit code 255.
//
// The run is made of its state and values (selectorstate.h), its two screens
// (selectorscreens.h), its actions (selectoractions.h), the hand-over of the
// caller's list (worklist.h) and the list page (listpage.h).
#pragma once

#include "screenlib/fields.h"
#include "screenlib/filelist.h"
#include "screenlib/selectorscreens.h"
#include "screenlib/selectorstate.h"
#include "screenlib/worklist.h"

namespace scr {

// Every file matching the path (its last element may hold wildcards to name
// several directories; null or empty: ".") and the pattern (null or empty:
// "*.*"), as a result list in *list, which must be null. 0 (the list null
// when nothing matched); -1 with the rest when a matching directory's path
// was longer than 64 characters or a directory could not be read (denied
// access); -2 out of memory (*list null). Bad arguments are fatal messages.
// The interactive selector says "Cannot read directory" with the
// directory's path on the message line for such a directory, and goes on.
int get_pf_lst(file_node** list, const char* path, const char* pattern);

// The interactive selector; see the header comment. Results: KEY_F10 or
// KEY_ESC with the selected files in *list (null when none); 25 after a load
// with PF_RETURN_AFTER_LOAD; -1 when the list page's tables cannot be made
// (the list left as it was) or the screens cannot be set up; -2 out of memory
// (the list freed, *list null).
int scr_get_pf_lst(file_node** list, const char* path, const char* default_ext, const char* title, int name_first,
                   int name_count, int ext_first, int ext_count, int max_selected, int flags);

}  // namespace scr
