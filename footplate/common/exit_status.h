/*
** The exit statuses of every footplate subcommand.
*/
#ifndef FOOTPLATE_COMMON_EXIT_STATUS_H
#define FOOTPLATE_COMMON_EXIT_STATUS_H

namespace footplate {

constexpr int EXIT_OK = 0;       /* everything held */
constexpr int EXIT_FAILED = 1;   /* an expectation or a check failed */
constexpr int EXIT_UNUSABLE = 2; /* an input could not be used; nothing was run */

} // namespace footplate

#endif
