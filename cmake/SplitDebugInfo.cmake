# Windows images keep their debug information in a file beside them (NAME.debug, found through a debug
# link). Left in the image, the DWARF sections are loaded with it: in the control they take about 80 MB of
# the container's 32-bit address space, and a loader that cannot map the image's file-aligned sections
# reads them all into memory, which counts in every process's working set and start-up time.
foreach(lang C CXX)
  foreach(rule LINK_EXECUTABLE CREATE_SHARED_LIBRARY CREATE_SHARED_MODULE)
    list(APPEND CMAKE_${lang}_${rule}
      "${CMAKE_OBJCOPY} --only-keep-debug <TARGET> <TARGET>.debug"
      "${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=<TARGET>.debug <TARGET>")
  endforeach()
endforeach()
