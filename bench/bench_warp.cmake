# The warp kernels against Qt's own image transform as a plain reference (Qt in the benchmark
# only; the warp library itself uses none).
suite_bench(bench_warp cad_raster Qt6::Gui)
