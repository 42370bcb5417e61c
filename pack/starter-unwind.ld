/* The i686 starter's unwind tables: nothing in it throws or unwinds (it is
   built without exceptions), yet the C runtime, zlib and libgcc objects it
   links bring their tables along, 2.5 KB of a program with a size budget.
   Only the runtime's own frame list stays (crtbegin's entries and crtend's
   terminator), so that the list its start-up code would register, were the
   DLL form of libgcc loaded in the process, is a whole one. Added to the
   linker's default script (INSERT), not in place of it. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE(*crtbegin.o *crtend.o) *(.eh_frame) }
}
INSERT BEFORE .eh_frame;
