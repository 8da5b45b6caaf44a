/* Added to the LLVM linker's own layout of a program (CMakeLists.txt): the stubs that call into
   the shared libraries (.plt) and the C runtime's start-up code (.init), which every start runs,
   before the program's code instead of after it, beside the start-up functions laid out first. */
SECTIONS {
  .plt : { *(.plt) }
  .init : { KEEP(*(SORT_NONE(.init))) }
} INSERT BEFORE .text;
