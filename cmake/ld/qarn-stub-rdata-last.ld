/* The installer's layout with the read-only data after the resources: see qarn-stub.ld. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  __qarn_rdata_before_rsrc = 0;
  INCLUDE code.ld
  INCLUDE data-rsrc.ld
  INCLUDE rdata.ld
  INCLUDE reloc.ld
}
