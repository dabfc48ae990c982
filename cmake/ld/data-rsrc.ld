/* Part of the installer's layouts (qarn-stub.ld, qarn-stub-rdata-last.ld): the writable data,
   the zero-filled data, the imports with the zeros that start the resources on a page of the
   file, and the resources. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(.data2)
    *(SORT(.data$*))
    /* The run-time's initialiser and terminator tables, each sorted by name between its
       own "A" and "Z" marks. */
    KEEP (*(SORT(.CRT$XC*)))
    KEEP (*(SORT(.CRT$XI*)))
    KEEP (*(SORT(.CRT$XL*)))
    KEEP (*(SORT(.CRT$XP*)))
    KEEP (*(SORT(.CRT$XT*)))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  /DISCARD/ :
  {
    /* Nothing unwinds: the code has no unwind tables, and the frames of the compiler's
       helpers are never read. */
    *(.eh_frame*)
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
  }
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    /* Zeros up to the next page of the file when resources follow: each section before
       takes its size rounded up to the file alignment, after the headers. */
    __qarn_rsrc_pad = (0x1000 - ((ALIGN(SIZEOF_HEADERS, __file_alignment__)
                     + ALIGN(SIZEOF(.text), __file_alignment__)
                     + (__qarn_rdata_before_rsrc ? ALIGN(SIZEOF(.rdata), __file_alignment__) : 0)
                     + ALIGN(SIZEOF(.data), __file_alignment__)
                     + (. - ADDR(.idata))) & 0xFFF)) & 0xFFF;
    . = . + (SIZEOF(.rsrc) ? __qarn_rsrc_pad : 0);
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
