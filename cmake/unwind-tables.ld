/* The i686 programs' unwind tables: nothing in them throws or unwinds (they are
   built without exceptions), yet the C runtime, zlib and libgcc objects they
   link bring their tables along, 2 to 2.5 KB of programs with size budgets.
   Only the runtime's own frame list stays (crtbegin's entries and crtend's
   terminator), so that the list its start-up code would register, were the
   DLL form of libgcc loaded in the process, is a whole one. Added to the
   linker's default script (INSERT), not in place of it. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE(*crtbegin.o *crtend.o) *(.eh_frame) }
}
INSERT BEFORE .eh_frame;
