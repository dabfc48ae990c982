/* Layout of the installer image: as few sections as the protections need (code; read-only
   data; writable data with the run-time tables; zero-filled data; imports), then the
   resources, then the base relocations. Only the resource section starts on a page in the
   file, so that the loader maps the payload in place instead of reading it in; the others
   follow each other at the file alignment. The zeros before the resources depend on the sizes
   of the sections before them, so there are two layouts that differ only in where the
   read-only data lies: before the resources (qarn-stub.ld) or after them
   (qarn-stub-rdata-last.ld). The builder links an installer with both and keeps the smaller
   file. The parts are found through -L (the directory of these files). */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  __qarn_rdata_before_rsrc = 1;
  INCLUDE code.ld
  INCLUDE rdata.ld
  INCLUDE data-rsrc.ld
  INCLUDE reloc.ld
}
