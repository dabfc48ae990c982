/* Part of the installer's layouts (qarn-stub.ld, qarn-stub-rdata-last.ld): the read-only data. */
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
  }
