# integer parameters
n Count 3 0 10 3
k Broken 1 0 5
# real parameters
p Inlet_pressure 2*n 0 1e6 1 bar Param_Id=7
# text parameters
f Table_file data/t.txt none Data_Path=sub/f
